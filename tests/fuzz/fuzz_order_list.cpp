// The account's order list. A row is read only from a ticket of the list: no more rows than
// tickets, none unless the answer is read as a list; in an answer without escapes every field
// read stands in the answer as the value of its own key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "occurrences.h"
#include "service/answer_parsers.h"
#include "transport/text.h"

namespace {

void CheckKeyed(const std::string& answer, const char* key, const std::string& value) {
    if (value.empty()) return;
    if (answer.find("\"" + std::string(key) + "\":\"" + value + "\"") == std::string::npos) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer =
        railgrab::Utf8ToLocal(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<railgrab::FinishedOrderRecord> orders;
    const railgrab::StepResult result = railgrab::ParseOrderList(answer, orders);
    if (result == railgrab::StepRefused("") && !railgrab::HasServiceMessage(answer)) {
        __builtin_trap();
    }
    if (!result.Ok() && !orders.empty()) __builtin_trap();
    if (result.Ok() && answer.find("\"OrderDTODataList\":[") == std::string::npos) {
        __builtin_trap();
    }
    if (orders.size() > Occurrences(answer, "{\"stationTrainDTO\":")) __builtin_trap();
    if (answer.find('\\') != std::string::npos) return 0;
    for (const railgrab::FinishedOrderRecord& o : orders) {
        CheckKeyed(answer, "sequence_no", o.sequenceNo);
        CheckKeyed(answer, "order_date", o.orderDate);
        CheckKeyed(answer, "station_train_code", o.trainCode);
        CheckKeyed(answer, "passenger_name", o.passengerName);
        CheckKeyed(answer, "seat_name", o.seatName);
        CheckKeyed(answer, "str_ticket_price_page", o.price);
        CheckKeyed(answer, "ticket_status_name", o.state);
    }
    return 0;
}
