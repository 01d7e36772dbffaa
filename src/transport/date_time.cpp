#include "transport/date_time.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

#include "transport/text.h"

namespace railgrab {
namespace {

using namespace std::chrono;

std::mutex g_clockMutex;
std::shared_ptr<const std::function<DateTimeValue()>> g_clock;  // empty: the machine clock

// The date of `v`, or nothing when it is no real date in the years 100-9999. The fields are
// checked before they reach chrono's types, which hold a day or month in a byte.
std::optional<year_month_day> DateOf(const DateTimeValue& v) {
    if (v.year < 100 || v.year > 9999 || v.month < 1 || v.month > 12 || v.day < 1 || v.day > 31) {
        return std::nullopt;
    }
    const year_month_day date{year(v.year), month(static_cast<unsigned>(v.month)),
                              day(static_cast<unsigned>(v.day))};
    return date.ok() ? std::optional(date) : std::nullopt;
}

bool IsTimeOfDay(const DateTimeValue& v) {
    return v.hour >= 0 && v.hour <= 23 && v.minute >= 0 && v.minute <= 59 && v.second >= 0 &&
           v.second <= 59;
}

// At least four digits.
std::string YearText(long long yearNumber) {
    char text[24];
    std::snprintf(text, sizeof text, "%04lld", yearNumber);
    return text;
}

std::string DateText(const year_month_day& date) {
    char text[32];
    std::snprintf(text, sizeof text, "-%02u-%02u", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return YearText(static_cast<int>(date.year())) + text;
}

std::string TimeText(const hh_mm_ss<seconds>& clock) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

// JavaScript's parseInt(text) with no radix, as a double; NaN when no digit is read.
double ParseIntLikeJavaScript(std::string_view s) {
    // Leading white space and line terminators (StrWhiteSpaceChar), ASCII and the UTF-8 forms
    // of U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF.
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b == ' ' || (b >= 0x09 && b <= 0x0D)) {
            ++i;
            continue;
        }
        const std::string_view r = s.substr(i);
        auto starts = [&](std::string_view p) { return r.substr(0, p.size()) == p; };
        if (starts("\xC2\xA0")) {
            i += 2;
            continue;
        }
        if (starts("\xE1\x9A\x80") || starts("\xE2\x80\xA8") || starts("\xE2\x80\xA9") ||
            starts("\xE2\x80\xAF") || starts("\xE2\x81\x9F") || starts("\xE3\x80\x80") ||
            starts("\xEF\xBB\xBF")) {
            i += 3;
            continue;
        }
        if (r.size() >= 3 && b == 0xE2 && static_cast<unsigned char>(r[1]) == 0x80 &&
            static_cast<unsigned char>(r[2]) >= 0x80 && static_cast<unsigned char>(r[2]) <= 0x8A) {
            i += 3;
            continue;
        }
        break;
    }
    double sign = 1;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') sign = -1;
        ++i;
    }
    int radix = 10;
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        radix = 16;
        i += 2;
    }
    double value = 0;
    bool any = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (radix == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (radix == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0) break;
        value = value * radix + d;
        any = true;
    }
    return any ? sign * value : std::nan("");
}

constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The Gregorian calendar repeats every 400 years, 146097 days, a whole number of weeks.
// chrono's year holds only -32767 to 32767, so a day outside that is read a whole number of
// cycles away and the cycles are added to its year.
constexpr long long kCycleDays = 146097;

}  // namespace

void SetLocalClockForTesting(std::function<DateTimeValue()> clock) {
    std::shared_ptr<const std::function<DateTimeValue()>> next;
    if (clock) next = std::make_shared<const std::function<DateTimeValue()>>(std::move(clock));
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(next);
}

DateTimeValue CurrentLocalDateTime() {
    std::shared_ptr<const std::function<DateTimeValue()>> clock;
    {
        std::lock_guard lock(g_clockMutex);
        clock = g_clock;
    }
    if (clock) return (*clock)();
    const std::time_t now = system_clock::to_time_t(system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    DateTimeValue v;
    v.year = tm.tm_year + 1900;
    v.month = tm.tm_mon + 1;
    v.day = tm.tm_mday;
    v.hour = tm.tm_hour;
    v.minute = tm.tm_min;
    v.second = tm.tm_sec;
    return v;
}

std::string FormatDateTime(std::optional<DateTimeValue> time, DateTimePart part) {
    const DateTimeValue value = time ? *time : CurrentLocalDateTime();
    const std::optional<year_month_day> date = DateOf(value);
    if (!date || !IsTimeOfDay(value)) return {};
    if (part == DateTimePart::kDate) return DateText(*date);
    return TimeText(
        hh_mm_ss<seconds>(hours(value.hour) + minutes(value.minute) + seconds(value.second)));
}

ChinaTime ToChinaTime(system_clock::time_point t) {
    const auto china = floor<seconds>(t + kChinaOffset);
    const sys_days dayStart = floor<days>(china);
    return {year_month_day(dayStart), weekday(dayStart), hh_mm_ss<seconds>(china - dayStart)};
}

std::string ChinaDateTimeText(system_clock::time_point t) {
    const ChinaTime china = ToChinaTime(t);
    return DateText(china.date) + " " + TimeText(china.timeOfDay);
}

const char* WeekdayName(weekday day) {
    return day.ok() ? kWeekdays[day.c_encoding()] : "";
}

const char* MonthName(month m) {
    return m.ok() ? kMonths[static_cast<unsigned>(m) - 1] : "";
}

// The service's order page makes this text in the browser: the time value through parseInt
// and a Date's text, in China time here (a fixed offset, not the machine's zone), its spaces
// as "+" and the zone's name after it. Values a browser's Date cannot hold (|ms| > 8.64e15)
// give the empty text, as does any instant before the year 1: a browser writes such years
// with an era, a text the service does not take. Years from 1 to 9999 are written with four
// digits, later years with all their digits.
std::string FormatQueueTrainDate(std::string_view timeValue) {
    const double parsed = ParseIntLikeJavaScript(timeValue);
    if (std::isnan(parsed) || std::fabs(parsed) > 8.64e15) return {};
    const milliseconds china =
        milliseconds(static_cast<long long>(std::trunc(parsed))) + kChinaOffset;
    const sys_days dayStart = floor<days>(sys_time<milliseconds>(china));
    const long long dayNumber = dayStart.time_since_epoch().count();
    const long long cycles =
        (dayNumber >= 0 ? dayNumber : dayNumber - (kCycleDays - 1)) / kCycleDays;
    const year_month_day date(dayStart - days(cycles * kCycleDays));
    const long long yearNumber = static_cast<int>(date.year()) + cycles * 400;
    if (yearNumber < 1) return {};
    const weekday dayOfWeek(dayStart);
    const hh_mm_ss<seconds> clock(floor<seconds>(china - dayStart.time_since_epoch()));

    const std::string text = std::string(WeekdayName(dayOfWeek)) + " " + MonthName(date.month()) +
                             " " + std::to_string(static_cast<unsigned>(date.day())) + " " +
                             YearText(yearNumber) + " " + TimeText(clock) + " GMT+0800";
    const std::string encoded = UrlEncode(text, true, true);
    std::string result;
    for (std::size_t i = 0; i < encoded.size();) {
        if (encoded.compare(i, 3, "%20") == 0) {
            result.push_back('+');
            i += 3;
        } else {
            result.push_back(encoded[i]);
            ++i;
        }
    }
    result +=
        "+(%C3%A4%C2%B8%C2%AD%C3%A5%C2%9B%C2%BD%C3%A6%C2%A0%C2%87%C3%A5%C2%87%C2%86%C3%A6%C2%97%C2%"
        "B6%C3%A9%C2%97%C2%B4)";
    return result;
}

}  // namespace railgrab
