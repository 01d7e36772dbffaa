#pragma once

#include <string>
#include <vector>

namespace railgrab {

// The first unfinished order of the service's answer; every field is the text between its key
// and its end mark, empty when the key is missing.
struct OrderRecord {
    std::string sequence_no, order_date, ticket_totalnum, train_no, station_train_code,
        from_station_name, to_station_name, passenger_name, seat_name, coach_name, seat_type_name,
        ticket_type_name, lose_time, str_ticket_price_page, start_train_date_page, start_time_page,
        arrive_time_page, cancel_flag;
};

OrderRecord ReadOrderRecord(const std::string& answer);

// One record per ticket of the first unfinished order: the first as ReadOrderRecord reads it,
// each further ticket with its own passenger, ticket type, class, coach, seat and price and the
// order's other fields. An order of several passengers is one order with several tickets.
std::vector<OrderRecord> ReadOrderRecords(const std::string& answer);

}  // namespace railgrab
