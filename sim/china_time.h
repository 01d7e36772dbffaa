#pragma once
// The service speaks China time (UTC+8) whatever the host's zone is.

#include <chrono>
#include <optional>
#include <string>

namespace railsim {

using SystemTime = std::chrono::system_clock::time_point;

// "2019-01-05 14:20:31"
std::string ChinaDateTime(SystemTime t);
// "2019-01-05"
std::string ChinaDate(SystemTime t);
// Hour of the day (0-23) in China.
int ChinaHour(SystemTime t);
// "yyyy-MM-dd" plus `days`; "" when `date` is not a valid date.
std::string AddDays(const std::string& date, int days);
// Days from `from` to `to` (both "yyyy-MM-dd"); nullopt-like sentinel INT_MIN when invalid.
int DaysBetween(const std::string& from, const std::string& to);
// Milliseconds since the epoch of midnight China time of `date` ("yyyy-MM-dd"), 0 if invalid.
long long ChinaMidnightMs(const std::string& date);
// Milliseconds since the epoch of "yyyy-MM-dd HH:mm:ss", China time; nullopt when invalid.
std::optional<long long> ChinaDateTimeMs(const std::string& text);
// An HTTP Date header of `t` ("Tue, 15 Dec 2026 00:30:00 GMT"), the second truncated.
std::string HttpDate(SystemTime t);
// "20190201" from "2019-02-01".
std::string CompactDate(const std::string& date);
// "M月D日" of the day after `t`, China time.
std::string ChinaMonthDayTomorrow(SystemTime t);

}  // namespace railsim
