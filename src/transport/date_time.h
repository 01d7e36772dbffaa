#pragma once

// Every calendar reckoning of the program: dates and times of day go through std::chrono's
// calendar types here, and the rest of the program takes the texts and moments these give.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace railgrab {

// The service keeps China time (UTC+8, no daylight saving) whatever this machine's zone.
inline constexpr std::chrono::hours kChinaOffset{8};

// A calendar date with a time of day, as the date pickers hold it.
struct DateTimeValue {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The current local date and time; tests can replace the source.
DateTimeValue CurrentLocalDateTime();
// Replaces the source of CurrentLocalDateTime (tests); an empty function restores the
// machine's local clock. Safe to call while other threads read the clock.
void SetLocalClockForTesting(std::function<DateTimeValue()> clock);

enum class DateTimePart {
    kDate,       // "2019-01-05"
    kTimeOfDay,  // "13:45:10", on the 24-hour clock
};
// One part of `time` (absent: now). A value that is no real date and time of day, or a year
// outside 100-9999, gives the empty text.
std::string FormatDateTime(std::optional<DateTimeValue> time, DateTimePart part);

// A moment broken down in China time.
struct ChinaTime {
    std::chrono::year_month_day date;
    std::chrono::weekday weekday;
    std::chrono::hh_mm_ss<std::chrono::seconds> timeOfDay;
};
ChinaTime ToChinaTime(std::chrono::system_clock::time_point t);
// "2026-12-16 08:00:00": the moment in China time.
std::string ChinaDateTimeText(std::chrono::system_clock::time_point t);

// "Sun" to "Sat" and "Jan" to "Dec", as mail and browser date texts write them; a value
// outside the week or the year gives "".
const char* WeekdayName(std::chrono::weekday weekday);
const char* MonthName(std::chrono::month month);

// The train_date text of the queue-count request for a time value in milliseconds since
// 1970 (its leading integer): date and time in China time (UTC+8), percent-encoded, with the
// fixed zone suffix. Empty when the value is not a number.
std::string FormatQueueTrainDate(std::string_view timeValue);

}  // namespace railgrab
