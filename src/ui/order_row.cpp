/*
 * Turns an order record into the cells of a list row, and the service's time texts into a
 * countdown. The countdown takes three steps: ReadChinaTime makes an instant of the text,
 * SecondsLeft subtracts the current time, and CountdownText writes the result. The current time is
 * passed in, so the caller decides when to recompute.
 */
#include "ui/order_row.h"

#include <cstdio>

#include "transport/date_time.h"

namespace railgrab {

// The cells must keep the order of OrderListColumns; a column added or moved changes in both.
std::vector<std::string> OrderRowCells(const OrderRecord& o) {
    return {o.sequence_no,
            o.order_date,
            o.station_train_code,
            o.from_station_name + o.start_time_page,
            o.to_station_name + o.arrive_time_page,
            o.passenger_name,
            o.ticket_type_name + "(" + o.coach_name + "车" + o.seat_name + ")",
            o.ticket_totalnum,
            o.str_ticket_price_page,
            o.cancel_flag == "Y" ? "可以" : o.cancel_flag};
}

const std::vector<std::pair<std::string, int>>& OrderListColumns() {
    static const std::vector<std::pair<std::string, int>> columns = {
        {"订单号", 60}, {"订单日期", 90},  {"车次", 50},     {"出发站", 80},   {"到达站", 80},
        {"乘客", 60},   {"车票信息", 120}, {"车票数量", 60}, {"车票金额", 60}, {"可否取消", 60}};
    return columns;
}

std::optional<std::chrono::system_clock::time_point> ReadChinaTime(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    // The final %c catches trailing text: a clean time fills six values, one with an extra
    // character fills seven and is refused.
    const int read = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day,
                                 &hour, &minute, &second, &tail);
    if (read != 6) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59) {
        return std::nullopt;
    }
    using namespace std::chrono;
    // The fields are first taken as UTC, then shifted: 08:00:00 in China becomes 00:00:00 UTC.
    return sys_days(date) + hours(hour) + minutes(minute) + seconds(second) - kChinaOffset;
}

long long SecondsLeft(const std::string& deadline, std::chrono::system_clock::time_point now) {
    const auto when = ReadChinaTime(deadline);
    if (!when) return -1'000'000'000LL;
    // floor rounds down below zero too: half a second past the deadline gives -1, not 0.
    return std::chrono::floor<std::chrono::seconds>(*when - now).count();
}

std::string CountdownText(long long secondsLeft) {
    const long long minutes = secondsLeft / 60;
    return std::to_string(minutes) + "分" + std::to_string(secondsLeft - minutes * 60) + "秒";
}

}  // namespace railgrab
