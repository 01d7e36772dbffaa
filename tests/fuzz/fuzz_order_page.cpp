// The order page and the small answers of the order sequence: queue count, submit, order
// number and the proxy list, which all cut values out between fixed marks. The travel date is
// a number from the page, a refusal's message is the result it gives, and a success carries
// no message.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "service/answer_parsers.h"
#include "transport/text.h"

namespace {

bool IsWholeNumber(std::string_view text) {
    if (text.starts_with('-')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page =
        railgrab::Utf8ToLocal(std::string_view(reinterpret_cast<const char*>(data), size));
    const railgrab::OrderPageValues values = railgrab::ParseOrderPage(page);
    if (!values.trainDate.empty() &&
        (!IsWholeNumber(values.trainDate) ||
         page.find("'time':" + values.trainDate) == std::string::npos)) {
        __builtin_trap();
    }

    const bool refused = railgrab::HasServiceMessage(page);
    const std::string message = railgrab::ServiceMessage(page);
    const railgrab::StepResult queue = railgrab::JudgeQueueCount(page);
    if (refused && queue != railgrab::StepRefused(message.empty() ? "获取队列数量失败" : message)) {
        __builtin_trap();
    }
    const railgrab::StepResult submit = railgrab::JudgeSubmitOrder(page);
    if (refused ? submit != railgrab::StepRefused(message)
                : !submit.Ok() && submit != railgrab::StepRefused("")) {
        __builtin_trap();
    }

    railgrab::OrderIdOf(page);
    railgrab::ParseProxyList(page);
    return 0;
}
