#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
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

// The ten cells of the order list row.
std::vector<std::string> OrderRowCells(const OrderRecord& order);

// The headers and widths of the ten columns, the same in both order lists.
const std::vector<std::pair<std::string, int>>& OrderListColumns();

// The service writes its times in China time (UTC+8) whatever the machine's zone:
// "yyyy-MM-dd HH:mm:ss" read as that instant; nothing for an unreadable text.
std::optional<std::chrono::system_clock::time_point> ReadChinaTime(const std::string& text);

// Whole seconds from `now` until `deadline` (an unreadable deadline lies far in the past).
long long SecondsLeft(const std::string& deadline, std::chrono::system_clock::time_point now);

// "29分5秒": minutes and seconds without leading zeros and without hours.
std::string CountdownText(long long secondsLeft);

}  // namespace railgrab
