#include "transport/pattern_matcher.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "transport/text.h"

namespace railgrab {
namespace {

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
using CodePtr = std::unique_ptr<pcre2_code, CodeDeleter>;
using MatchDataPtr = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;
using MatchContextPtr = std::unique_ptr<pcre2_match_context, MatchContextDeleter>;

// Work allowed for finding one match. Lazy groups over an answer that almost fits backtrack
// without bound (the library's default allows ten million steps, seconds of CPU per answer);
// a real answer needs a few thousand steps per match, so this leaves wide room.
constexpr uint32_t kMatchLimit = 200000;

// Length of the character at `pos` for stepping past an empty match: the UTF-8 sequence
// length by its lead byte, or 1 for a byte that starts none.
std::size_t CharLength(std::string_view text, std::size_t pos) {
    const auto b = static_cast<unsigned char>(text[pos]);
    std::size_t len = 1;
    if (b >= 0xC2 && b <= 0xDF)
        len = 2;
    else if (b >= 0xE0 && b <= 0xEF)
        len = 3;
    else if (b >= 0xF0 && b <= 0xF4)
        len = 4;
    if (pos + len > text.size()) return 1;
    for (std::size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(text[pos + k]);
        if (c < 0x80 || c > 0xBF) return 1;
    }
    return len;
}

}  // namespace

bool PatternMatcher::Execute(std::string_view pattern, std::string_view text) {
    matches_.clear();
    limitReached_ = false;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // JavaScript flavour: \uXXXX escapes (ALT_BSUX), "$" only at the very end, "." not matching
    // "\n". MATCH_INVALID_UTF lets a subject with invalid UTF-8 be searched safely.
    const uint32_t options =
        PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_INVALID_UTF;
    CodePtr code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                               options, &errorCode, &errorOffset, nullptr));
    if (!code) return false;
    MatchDataPtr data(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    if (!data) return false;
    MatchContextPtr context(pcre2_match_context_create(nullptr));
    if (!context) return false;
    pcre2_set_match_limit(context.get(), kMatchLimit);
    uint32_t groupCount = 0;
    pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &groupCount);

    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    std::size_t start = 0;
    while (start <= text.size()) {
        const int rc =
            pcre2_match(code.get(), subject, text.size(), start, 0, data.get(), context.get());
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
            rc == PCRE2_ERROR_DEPTHLIMIT) {
            // The rest of the text is not searched; the matches before it stand.
            limitReached_ = true;
            break;
        }
        if (rc < 0) {  // the pattern failed to run
            matches_.clear();
            return false;
        }
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
        Match m;
        m.whole.assign(text.substr(ov[0], ov[1] - ov[0]));
        m.groups.reserve(groupCount);
        for (uint32_t g = 1; g <= groupCount; ++g) {
            const PCRE2_SIZE b = ov[2 * g], e = ov[2 * g + 1];
            if (static_cast<int>(g) < rc && b != PCRE2_UNSET && e != PCRE2_UNSET && e >= b) {
                m.groups.emplace_back(text.substr(b, e - b));
            } else {
                m.groups.emplace_back();
            }
        }
        matches_.push_back(std::move(m));
        const std::size_t end = ov[1];
        if (end > ov[0]) {
            start = end;
        } else {  // empty match: go on one character later, as JavaScript does
            if (end >= text.size()) break;
            start = end + CharLength(text, end);
        }
    }
    return true;
}

int PatternMatcher::MatchCount() const {
    return static_cast<int>(matches_.size());
}

std::string PatternMatcher::MatchText(int i) const {
    if (i < 1 || i > MatchCount()) return {};
    return matches_[static_cast<std::size_t>(i - 1)].whole;
}

std::string PatternMatcher::SubMatchText(int i, int j) const {
    if (i < 1 || i > MatchCount()) return {};
    const auto& groups = matches_[static_cast<std::size_t>(i - 1)].groups;
    if (j < 1 || j > static_cast<int>(groups.size())) return {};
    return groups[static_cast<std::size_t>(j - 1)];
}

namespace {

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

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string TwoDigits(long long v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

}  // namespace

// Computes what the original script (parseInt, new Date(..).toString()) and the re-assembly of
// its parts give, without a script engine: the instant broken down in UTC+8 (a fixed offset,
// not the machine's zone). Values JavaScript's Date cannot hold (|ms| > 8.64e15) give the
// empty text, as does any instant before the year 1: the script engine writes such years with
// a "B.C." part, so its text has more than six parts. Years from 1 to 9999 are written with
// four digits, later years with all their digits.
std::string FormatQueueTrainDate(std::string_view timeValue) {
    const double parsed = ParseIntLikeJavaScript(timeValue);
    if (std::isnan(parsed) || std::fabs(parsed) > 8.64e15) return {};
    const long long ms = static_cast<long long>(std::trunc(parsed)) + 8LL * 3600 * 1000;
    constexpr long long kDayMs = 86400000LL;
    long long days = ms / kDayMs;
    long long msOfDay = ms % kDayMs;
    if (msOfDay < 0) {
        msOfDay += kDayMs;
        --days;
    }
    // Civil date from days since 1970-01-01 (H. Hinnant's algorithm).
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long year = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    if (month <= 2) ++year;
    if (year < 1) return {};
    long long weekday = (days + 4) % 7;  // 1970-01-01 was a Thursday
    if (weekday < 0) weekday += 7;
    const long long seconds = msOfDay / 1000;

    std::string yearText = std::to_string(year);
    if (yearText.size() < 4) yearText.insert(0, 4 - yearText.size(), '0');
    std::string text = std::string(kWeekdays[weekday]) + " " + kMonths[month - 1] + " " +
                       std::to_string(day) + " " + yearText + " " + TwoDigits(seconds / 3600) +
                       ":" + TwoDigits(seconds / 60 % 60) + ":" + TwoDigits(seconds % 60) +
                       " GMT+0800";
    std::string encoded = UrlEncode(text, true, true);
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
