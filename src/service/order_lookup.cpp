/*
 * Looks up, cancels and lists orders with the session's cookies. Each request is sorted the same
 * way: no answer first, then a landing on the login page, and only then does a parser judge the
 * body. PaymentPageUrl sends nothing and just builds an address.
 */
#include "service/service_client.h"
#include "service/service_exchange.h"

namespace railgrab {

StepResult ServiceClient::QueryUnfinishedOrders(std::string& answerText) {
    WebAnswer answer =
        PostForm(settings_, SessionCookies, "/otn/queryOrder/queryMyOrderNoComplete", "_json_att=");
    // Set before the checks, so the caller's earlier text is replaced whatever the outcome.
    answerText = std::move(answer.body);
    if (!answer.answered) return {StepOutcome::kNoAnswer, {}};
    if (LandedOnLoginPage(answer)) return {StepOutcome::kNotLoggedIn, {}};
    return JudgeUnfinishedOrders(answerText);
}

StepResult ServiceClient::CancelUnfinishedOrder(const std::string& sequenceNo) {
    const WebAnswer answer =
        PostForm(settings_, SessionCookies, "/otn/queryOrder/cancelNoCompleteMyOrder",
                 "sequence_no=" + sequenceNo + "&cancel_flag=cancel_order");
    if (!answer.answered) return {StepOutcome::kNoAnswer, {}};
    if (LandedOnLoginPage(answer)) return {StepOutcome::kNotLoggedIn, {}};
    return JudgeCancelOrder(answer.body);
}

// Sends one request with a fixed page index and size. Records are added to `orders` only on kOk;
// earlier entries stay.
StepResult ServiceClient::QueryOrders(const std::string& startDate, const std::string& endDate,
                                      std::vector<FinishedOrderRecord>& orders) {
    // "sequeue_train_name" is the service's own spelling of the key.
    const WebAnswer answer = PostForm(
        settings_, SessionCookies, "/otn/queryOrder/queryMyOrder",
        "come_from_flag=my_order&pageIndex=0&pageSize=8&query_where=H&queryStartDate=" + startDate +
            "&queryEndDate=" + endDate + "&queryType=1&sequeue_train_name=");
    if (!answer.answered) return {StepOutcome::kNoAnswer, {}};
    // Comes before parsing, which would call a page with neither list nor message kUnreadable.
    if (LandedOnLoginPage(answer)) return {StepOutcome::kNotLoggedIn, {}};
    return ParseOrderList(answer.body, orders);
}

std::string ServiceClient::PaymentPageUrl(const std::string& sequenceNo) const {
    // An order number is letters and digits; anything else would change the address.
    std::string number;
    // Other characters are dropped, not encoded: "E12&x=3" becomes "E12x3".
    for (const char c : sequenceNo) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) number += c;
    }
    return settings_.serviceBase + "/otn/payOrder/init?sequence_no=" + number;
}

}  // namespace railgrab
