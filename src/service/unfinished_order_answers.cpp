#include "service/answer_members.h"
#include "service/answer_parsers.h"

namespace railgrab {

StepResult JudgeUnfinishedOrders(std::string_view answer) {
    if (HasMember(answer, "orderDBList")) return StepOk();
    // A refusal, a lapsed login's "用户未登录" among them, says nothing about the account's
    // orders: read as "no order", it would drop an unpaid order from the page.
    if (HasServiceMessage(answer)) return StepRefused(ServiceMessage(answer));
    return {StepOutcome::kNoResult, {}};
}

StepResult JudgeCancelOrder(std::string_view answer) {
    // A refusal usually keeps "status":true and names its reason: only the bare true status
    // cancelled the order.
    const bool cancelled =
        MemberIs(answer, "status", true) && !HasServiceMessage(answer) && ErrMsgOf(answer).empty();
    if (cancelled) return StepOk();
    std::string reason = RefusalReason(answer);
    return StepRefused(reason.empty() ? "失败" : std::move(reason));
}

}  // namespace railgrab
