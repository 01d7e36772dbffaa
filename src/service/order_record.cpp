#include "service/order_record.h"

#include <algorithm>
#include <string_view>

#include "service/answer_parsers.h"
#include "service/json_text.h"
#include "transport/text.h"

namespace railgrab {

OrderRecord ReadOrderRecord(const std::string& a) {
    OrderRecord o;
    const auto field = [&a](const char* key, const char* end) { return TextBetween(a, key, end); };
    o.sequence_no = field("sequence_no\":\"", "\",");
    o.order_date = field("order_date\":\"", "\",");
    o.ticket_totalnum = field("ticket_totalnum\":", ",");
    o.train_no = field("train_no\":\"", "\"}");
    o.station_train_code = field("station_train_code\":\"", "\",");
    o.from_station_name = field("from_station_name\":\"", "\",");
    o.to_station_name = field("to_station_name\":\"", "\",");
    o.passenger_name = field("passenger_name\":\"", "\",");
    o.seat_name = field("seat_name\":\"", "\",");
    o.coach_name = field("coach_name\":\"", "\",");
    o.seat_type_name = field("seat_type_name\":\"", "\",");
    o.ticket_type_name = field("ticket_type_name\":\"", "\",");
    o.lose_time = field("lose_time\":\"", "\",");
    o.str_ticket_price_page = field("str_ticket_price_page\":\"", "\",");
    o.start_train_date_page = field("start_train_date_page\":\"", "\",");
    o.start_time_page = field("start_time_page\":\"", "\",");
    o.arrive_time_page = field("arrive_time_page\":\"", "\",");
    o.cancel_flag = field("cancel_flag\":\"", "\",");
    return o;
}

std::vector<OrderRecord> ReadOrderRecords(const std::string& answer) {
    std::vector<OrderRecord> records{ReadOrderRecord(answer)};
    // Only the first order's tickets: the list is of the first order, as its countdown is.
    const std::string_view text = answer;
    const std::size_t list = text.find("\"orderDBList\":[");
    const std::size_t open = list == std::string_view::npos ? list : text.find('{', list);
    if (open == std::string_view::npos) return records;
    const std::size_t end = std::min(JsonObjectEnd(text, open), text.size());
    const std::vector<std::string_view> tickets = TicketObjects(text.substr(open, end - open));
    for (std::size_t i = 1; i < tickets.size(); ++i) {
        const std::string_view ticket = tickets[i];
        const auto field = [ticket](const char* key) { return TextBetween(ticket, key, "\","); };
        OrderRecord o = records.front();
        o.passenger_name = field("passenger_name\":\"");
        o.seat_name = field("seat_name\":\"");
        o.coach_name = field("coach_name\":\"");
        o.seat_type_name = field("seat_type_name\":\"");
        o.ticket_type_name = field("ticket_type_name\":\"");
        o.str_ticket_price_page = field("str_ticket_price_page\":\"");
        records.push_back(std::move(o));
    }
    return records;
}

}  // namespace railgrab
