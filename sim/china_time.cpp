/*
 * Converts between instants and China calendar texts. Instants are shifted by eight hours and then
 * split as if they were UTC, so the host's zone plays no part; the way back subtracts the same
 * offset. Date texts that need arithmetic pass through ParseDate first, and each caller has its
 * own result for a bad one. HttpDate applies no shift, since HTTP dates are in GMT.
 */
#include "china_time.h"

#include <climits>
#include <cstdio>

namespace railsim {
namespace {

using namespace std::chrono;

constexpr auto kChinaOffset = hours(8);

year_month_day ChinaDay(SystemTime t) {
    // The shift must come before the floor: 17:00 UTC on 5 January becomes 01:00 on the 6th, which
    // is the China day.
    return year_month_day{floor<days>(t + kChinaOffset)};
}

bool ParseDate(const std::string& text, year_month_day& out) {
    int y = 0;
    unsigned m = 0, d = 0;
    char tail = 0;
    // A count of exactly 3 means that `tail` matched nothing, so no character follows the day.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) {
        return false;
    }
    out = year_month_day{year{y}, month{m}, day{d}};
    // Rejects dates the calendar lacks, such as 2019-02-30. `out` has been written by then, so
    // callers use it only after true.
    return out.ok();
}

std::string FormatDate(const year_month_day& ymd) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

}  // namespace

std::string ChinaDateTime(SystemTime t) {
    const auto local = t + kChinaOffset;
    const auto day = floor<days>(local);
    const hh_mm_ss hms{floor<seconds>(local - day)};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", FormatDate(year_month_day{day}).c_str(),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return buf;
}

std::string ChinaDate(SystemTime t) {
    return FormatDate(ChinaDay(t));
}

int ChinaHour(SystemTime t) {
    const auto local = t + kChinaOffset;
    // 17:30 UTC shifts to 01:30 on the next day; taking off that day's start leaves 1.
    return static_cast<int>(floor<hours>(local - floor<days>(local)).count());
}

std::string AddDays(const std::string& date, int n) {
    year_month_day ymd;
    if (!ParseDate(date, ymd)) return "";
    // Adding on the day count carries over months and years: "2019-01-31" plus 1 is "2019-02-01".
    // A negative `n` goes back.
    return FormatDate(year_month_day{sys_days{ymd} + days{n}});
}

int DaysBetween(const std::string& from, const std::string& to) {
    year_month_day a, b;
    if (!ParseDate(from, a) || !ParseDate(to, b)) return INT_MIN;
    // Positive when `to` is later: from "2019-01-30" to "2019-02-02" is 3.
    return static_cast<int>((sys_days{b} - sys_days{a}).count());
}

long long ChinaMidnightMs(const std::string& date) {
    year_month_day ymd;
    if (!ParseDate(date, ymd)) return 0;
    // China's midnight is 16:00 UTC of the day before, so "1970-01-02" gives 57,600,000.
    return duration_cast<milliseconds>((sys_days{ymd} - kChinaOffset).time_since_epoch()).count();
}

std::optional<long long> ChinaDateTimeMs(const std::string& text) {
    year_month_day ymd;
    unsigned h = 0, m = 0, s = 0;
    char tail = 0;
    // The length is checked first, which makes the substr and the offset of 10 valid.
    if (text.size() != 19 || !ParseDate(text.substr(0, 10), ymd) ||
        std::sscanf(text.c_str() + 10, " %2u:%2u:%2u%c", &h, &m, &s, &tail) != 3 || h > 23 ||
        m > 59 || s > 59) {
        return std::nullopt;
    }
    // For 14:20:31 this adds 51,631,000 ms to midnight. The LL factors keep the sum in 64 bits.
    return ChinaMidnightMs(text.substr(0, 10)) + ((h * 60LL + m) * 60LL + s) * 1000LL;
}

std::string HttpDate(SystemTime t) {
    static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{floor<seconds>(t - day)};
    char buf[40];
    // c_encoding counts from Sunday as 0, matching kWeekdays, while months count from 1 and need
    // the - 1. The fixed English names do not depend on the locale.
    std::snprintf(buf, sizeof buf, "%s, %02u %s %04d %02d:%02d:%02d GMT",
                  kWeekdays[weekday{day}.c_encoding()], static_cast<unsigned>(ymd.day()),
                  kMonths[static_cast<unsigned>(ymd.month()) - 1], static_cast<int>(ymd.year()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return buf;
}

std::string CompactDate(const std::string& date) {
    std::string out;
    for (const char c : date) {
        if (c != '-') out += c;
    }
    return out;
}

std::string ChinaMonthDayTomorrow(SystemTime t) {
    // Going through sys_days rolls over the month: on 31 January the text is "2月1日", without
    // leading zeros.
    const year_month_day next{sys_days{ChinaDay(t)} + days{1}};
    return std::to_string(static_cast<unsigned>(next.month())) + "月" +
           std::to_string(static_cast<unsigned>(next.day())) + "日";
}

}  // namespace railsim
