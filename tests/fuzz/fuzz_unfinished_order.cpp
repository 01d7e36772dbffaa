// The unpaid order's rows. There is always a first row; every further row is a ticket of the
// first order, so there are no more rows than tickets, and each one carries the first row's
// order fields; in an answer without escapes every row's passenger stands in the answer right
// after its key, closed by a quote.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "occurrences.h"
#include "service/order_record.h"
#include "transport/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer =
        railgrab::Utf8ToLocal(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<railgrab::OrderRecord> rows = railgrab::ReadOrderRecords(answer);
    if (rows.empty()) __builtin_trap();
    if (rows.size() > 1 && rows.size() > Occurrences(answer, "{\"stationTrainDTO\":")) {
        __builtin_trap();
    }
    const railgrab::OrderRecord& first = rows.front();
    const bool escaped = answer.find('\\') != std::string::npos;
    for (const railgrab::OrderRecord& row : rows) {
        if (row.sequence_no != first.sequence_no || row.order_date != first.order_date ||
            row.ticket_totalnum != first.ticket_totalnum || row.lose_time != first.lose_time ||
            row.cancel_flag != first.cancel_flag) {
            __builtin_trap();
        }
        if (!escaped && !row.passenger_name.empty() &&
            answer.find("passenger_name\":\"" + row.passenger_name + "\"") == std::string::npos) {
            __builtin_trap();
        }
    }
    return 0;
}
