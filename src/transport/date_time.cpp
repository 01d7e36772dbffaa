#include "transport/date_time.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>

#include "transport/text_view.h"

namespace railgrab {
namespace {

std::mutex g_clockMutex;
std::shared_ptr<const std::function<DateTimeValue()>> g_clock;  // empty: the machine clock

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

bool IsValid(const DateTimeValue& v) {
    return v.year >= 100 && v.year <= 9999 && v.month >= 1 && v.month <= 12 && v.day >= 1 &&
           v.day <= DaysInMonth(v.year, v.month) && v.hour >= 0 && v.hour <= 23 && v.minute >= 0 &&
           v.minute <= 59 && v.second >= 0 && v.second <= 59;
}

void AppendNumber(std::string& out, int value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

// Formats by a picture: "yyyy", "MM", "dd", "HH"/"hh" (both on the 24-hour clock, the fixed
// hour convention of this port), "mm", "ss"; every other character is copied.
std::string FormatPicture(std::string_view picture, const DateTimeValue& v) {
    std::string out;
    std::size_t i = 0;
    while (i < picture.size()) {
        const std::string_view rest = picture.substr(i);
        if (rest.substr(0, 4) == "yyyy") {
            AppendNumber(out, v.year, 4);
            i += 4;
        } else if (rest.substr(0, 2) == "MM") {
            AppendNumber(out, v.month, 2);
            i += 2;
        } else if (rest.substr(0, 2) == "dd") {
            AppendNumber(out, v.day, 2);
            i += 2;
        } else if (rest.substr(0, 2) == "HH" || rest.substr(0, 2) == "hh") {
            AppendNumber(out, v.hour, 2);
            i += 2;
        } else if (rest.substr(0, 2) == "mm") {
            AppendNumber(out, v.minute, 2);
            i += 2;
        } else if (rest.substr(0, 2) == "ss") {
            AppendNumber(out, v.second, 2);
            i += 2;
        } else {
            out.push_back(picture[i]);
            ++i;
        }
    }
    return out;
}

struct Pictures {
    std::string_view date, time, monthDay, hourMinute, minuteSecond;
};

constexpr Pictures kPictures[4] = {
    {"yyyy年MM月dd日 ", "hh时mm分ss秒", "MM月dd日", "hh时mm分", "mm分ss秒"},
    {"yyyy-MM-dd ", "hh:mm:ss", "MM-dd", "hh:mm", "mm:ss"},
    {"yyyy/MM/dd ", "hh/mm/ss", "MM/dd", "hh/mm", "mm/ss"},
    {"yyyyMMdd", "hhmmss", "MMdd", "hhmm", "mmss"},
};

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
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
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

std::string FormatDateTime(std::optional<DateTimeValue> time, int style, int part) {
    const DateTimeValue value = time ? *time : CurrentLocalDateTime();
    const Pictures& row = kPictures[(style >= 0 && style <= 3) ? style : 0];
    std::string_view datePicture = row.date;
    std::string_view timePicture = row.time;
    if (part >= 3 && part <= 5) datePicture = {};
    if (part >= 1 && part <= 2) timePicture = {};
    if (part == 1) datePicture = TrimBlanks(datePicture);
    if (part == 2) datePicture = row.monthDay;
    if (part == 4) timePicture = row.hourMinute;
    if (part == 5) timePicture = row.minuteSecond;
    if (!IsValid(value)) return {};
    std::string result;
    if (datePicture.size() >= 3) result += FormatPicture(datePicture, value);
    if (timePicture.size() >= 3) result += FormatPicture(timePicture, value);
    return result;
}

}  // namespace railgrab
