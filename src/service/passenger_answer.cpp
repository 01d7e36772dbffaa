#include "service/answer_parsers.h"
#include "transport/pattern_matcher.h"

namespace railgrab {
namespace {

// One match per passenger. The keys must come in the service's order, and the fixed ","
// joins pin the neighbours of the identity fields and of the phone fields.
constexpr std::string_view kPassengerPattern =
    R"re(passenger_name":"(.*?)".*?sex_name":"(.*?)".*?passenger_id_type_code":"(.*?)",)re"
    R"re("passenger_id_type_name":"(.*?)","passenger_id_no":"(.*?)","passenger_type":"(.*?)")re"
    R"re(.*?passenger_type_name":"(.*?)".*?mobile_no":"(.*?)","phone_no":"(.*?)","email":"(.*?)")re";

}  // namespace

StepResult ParsePassengers(std::string_view answer, std::vector<PassengerRecord>& passengers) {
    if (HasServiceMessage(answer)) return StepRefused(ServiceMessage(answer));
    PatternMatcher matcher;
    if (!matcher.Execute(kPassengerPattern, answer)) return StepOk();
    for (int i = 1; i <= matcher.MatchCount(); ++i) {
        PassengerRecord p;
        p.passenger_name = matcher.SubMatchText(i, 1);
        p.sex_name = matcher.SubMatchText(i, 2);
        p.passenger_type = matcher.SubMatchText(i, 6);
        p.passenger_type_name = matcher.SubMatchText(i, 7);
        p.passenger_id_type_code = matcher.SubMatchText(i, 3);
        p.passenger_id_type_name = matcher.SubMatchText(i, 4);
        p.passenger_id_no = matcher.SubMatchText(i, 5);
        p.mobile_no = matcher.SubMatchText(i, 8);
        passengers.push_back(std::move(p));
    }
    return StepOk();
}

}  // namespace railgrab
