#include <cstdio>

#include "service/answer_members.h"
#include "service/answer_parsers.h"
#include "service/service_client.h"
#include "service/service_exchange.h"

namespace railgrab {

std::string TimestampText(bool secondsOnly, std::chrono::system_clock::time_point now) {
    // The service expects Unix time. Counted from the local 1970-01-01 08:00 on a clock running
    // on China time, which is how this value was first defined, it is exactly that; taking the
    // Unix time directly gives the same digits on a machine in any time zone.
    using namespace std::chrono;
    const long long millis =
        std::max<long long>(0, duration_cast<milliseconds>(now.time_since_epoch()).count());
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld%03lld", millis / 1000, millis % 1000);
    std::string full(buffer);
    if (secondsOnly) full.resize(std::min<std::size_t>(full.size(), 10));
    return full;
}

std::string ServiceClient::QueryOrderWaitTime(const std::string& tourFlag,
                                              const std::string& token) {
    // The time value makes every ask a new URL, so no cache on the way answers a stale state.
    const std::string path =
        "/otn/confirmPassenger/queryOrderWaitTime?random=" + TimestampText(false, Now()) +
        "&tourFlag=" + tourFlag + "&_json_att=&REPEAT_SUBMIT_TOKEN=" + token;
    return OrderIdOf(
        ExchangeText(settings_, OrderCookies,
                     ServiceRequest{path, {}, {}, XhrHeaders(settings_.serviceBase), {}})
            .body);
}

StepResult ServiceClient::ResultOrderForDcQueue(const std::string& orderSequenceNo,
                                                const std::string& token) {
    const WebAnswer answer = PostForm(
        settings_, OrderCookies, "/otn/confirmPassenger/resultOrderForDcQueue",
        "orderSequence_no=" + orderSequenceNo + "&_json_att=&REPEAT_SUBMIT_TOKEN=" + token);
    if (!answer.answered) return {StepOutcome::kNoAnswer, {}};
    if (LandedOnLoginPage(answer)) return {StepOutcome::kNotLoggedIn, {}};
    if (MemberIs(answer.body, "submitStatus", true)) return StepOk();
    return StepRefused(ServiceMessage(answer.body));
}

OrderPresence ServiceClient::LookForOrder(const WantedOrder& wanted) {
    const WebAnswer answer =
        PostForm(settings_, OrderCookies, "/otn/queryOrder/queryMyOrderNoComplete", "_json_att=");
    if (!answer.answered || LandedOnLoginPage(answer)) return OrderPresence::kUnknown;
    return ReadOrderPresence(answer.body, wanted);
}

}  // namespace railgrab
