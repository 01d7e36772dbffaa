#include "queue_date.h"

#include <chrono>
#include <cstdio>
#include <string_view>
#include <vector>

#include "tokens.h"

namespace railsim {
namespace {

constexpr std::string_view kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Position of `word` in `names` (1-based, letter case ignored), 0 when it is none of them.
template <std::size_t N>
int NameIndex(std::string_view word, const std::string_view (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        bool same = word.size() == names[i].size();
        for (std::size_t k = 0; same && k < word.size(); ++k) {
            same = (word[k] | 0x20) == (names[i][k] | 0x20);
        }
        if (same) return static_cast<int>(i) + 1;
    }
    return 0;
}

// A number of `minDigits` to `maxDigits` digits, -1 for anything else.
int Number(std::string_view word, std::size_t minDigits, std::size_t maxDigits) {
    if (word.size() < minDigits || word.size() > maxDigits) return -1;
    int value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string QueueTrainDate(const std::string& text) {
    // Clients differ in how often they encode the text and whether a space became '+' or %20;
    // the date reads the same either way.
    const std::string decoded = PercentDecode(text, true);
    std::vector<std::string_view> words;
    const std::string_view all(decoded);
    for (std::size_t i = 0; i < all.size() && words.size() < 4;) {
        const std::size_t end = all.find_first_of(" +", i);
        const std::size_t stop = end == std::string_view::npos ? all.size() : end;
        if (stop > i) words.push_back(all.substr(i, stop - i));
        i = stop + 1;
    }
    if (words.size() < 4) return "";
    const int weekday = NameIndex(words[0], kWeekdays);
    const int month = NameIndex(words[1], kMonths);
    const int day = Number(words[2], 1, 2);
    const int year = Number(words[3], 4, 4);
    if (weekday == 0 || month == 0 || day < 0 || year < 0) return "";
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok() || std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding() !=
                          static_cast<unsigned>(weekday - 1)) {
        return "";
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

}  // namespace railsim
