#include "service/service_clock.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace railgrab {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::system_clock;

// Round trips a few milliseconds apart are alike, however short: on a kept connection to a near
// server they are well under a millisecond, and twice the shortest would drop nearly every one.
constexpr microseconds kRoundTripJitter{10'000};

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> kWeekdays = {"Mon", "Tue", "Wed", "Thu",
                                                       "Fri", "Sat", "Sun"};

// Reads exactly `digits` decimal digits at `pos`.
std::optional<int> Digits(std::string_view text, std::size_t pos, std::size_t digits) {
    if (pos + digits > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = pos; i < pos + digits; ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The offsets (service minus local, in microseconds since the local send) that one sample
// allows: the Date second began at or before the answer left, and ended after the request came.
struct Range {
    std::int64_t low = 0;
    std::int64_t high = 0;
};

std::int64_t Micros(system_clock::time_point t) {
    return std::chrono::duration_cast<microseconds>(t.time_since_epoch()).count();
}

Range RangeOf(const ClockSample& s) {
    const std::int64_t second = s.serviceSecond * 1'000'000;
    const std::int64_t sent = Micros(s.sentAt);
    return {second - (sent + s.roundTrip.count()), second + 1'000'000 - sent};
}

ClockOffset FromRange(const Range& range, microseconds roundTrip) {
    ClockOffset result;
    result.measured = true;
    result.offset = milliseconds((range.low + range.high) / 2 / 1000);
    result.uncertainty = milliseconds((range.high - range.low + 1999) / 2 / 1000);
    result.roundTrip = roundTrip;
    return result;
}

}  // namespace

std::optional<std::int64_t> ParseHttpDate(std::string_view text) {
    // "Tue, 15 Dec 2026 08:00:00 GMT": fixed columns.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT") {
        return std::nullopt;
    }
    const auto weekday = std::find(kWeekdays.begin(), kWeekdays.end(), text.substr(0, 3));
    const auto month = std::find(kMonths.begin(), kMonths.end(), text.substr(8, 3));
    const auto day = Digits(text, 5, 2);
    const auto year = Digits(text, 12, 4);
    const auto hour = Digits(text, 17, 2);
    const auto minute = Digits(text, 20, 2);
    const auto second = Digits(text, 23, 2);
    if (weekday == kWeekdays.end() || month == kMonths.end() || !day || !year || !hour || !minute ||
        !second || *hour > 23 || *minute > 59 || *second > 60) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{
        std::chrono::year(*year),
        std::chrono::month(static_cast<unsigned>(month - kMonths.begin() + 1)),
        std::chrono::day(static_cast<unsigned>(*day))};
    if (!date.ok()) return std::nullopt;
    const std::chrono::sys_days days(date);
    // A weekday that does not fit the date is a garbled header, not a date.
    if (std::chrono::weekday(days).iso_encoding() !=
        static_cast<unsigned>(weekday - kWeekdays.begin() + 1)) {
        return std::nullopt;
    }
    return days.time_since_epoch().count() * 86400LL + *hour * 3600LL + *minute * 60LL + *second;
}

ClockOffset EstimateClockOffset(const std::vector<ClockSample>& samples) {
    if (samples.empty()) return {};
    const auto shortest = std::min_element(
        samples.begin(), samples.end(),
        [](const ClockSample& a, const ClockSample& b) { return a.roundTrip < b.roundTrip; });
    Range range = RangeOf(*shortest);
    for (const ClockSample& s : samples) {
        if (s.roundTrip > 2 * shortest->roundTrip + kRoundTripJitter) continue;
        const Range one = RangeOf(s);
        const Range narrowed{std::max(range.low, one.low), std::min(range.high, one.high)};
        if (narrowed.low > narrowed.high) return FromRange(RangeOf(*shortest), shortest->roundTrip);
        range = narrowed;
    }
    return FromRange(range, shortest->roundTrip);
}

ClockOffset MeasureClockOffset(
    const std::function<std::optional<ClockSample>()>& sample,
    const std::function<void(std::chrono::system_clock::time_point)>& waitUntil,
    const std::function<std::chrono::system_clock::time_point()>& now, int count) {
    std::vector<ClockSample> samples;
    // The shortest time from asking for a sample to its request going out (a connection, a
    // tunnel, a handshake): each send is aimed that much earlier.
    std::optional<microseconds> setUp;
    for (int i = 0; i < count; ++i) {
        if (!samples.empty()) {
            const ClockOffset known = EstimateClockOffset(samples);
            // Aim the request's arrival (half a round trip after sending) at the service's next
            // second change but one, as far as the offset is known: the answer then tells on
            // which side of the change the true offset lies.
            const auto halfTrip = std::chrono::duration_cast<milliseconds>(known.roundTrip / 2);
            const auto serviceNow = now() + known.offset;
            const auto ahead = std::chrono::duration_cast<milliseconds>(*setUp) + halfTrip;
            const auto nextChange =
                std::chrono::floor<seconds>(serviceNow + ahead + milliseconds(50)) + seconds(1);
            waitUntil(nextChange - known.offset - ahead);
        }
        const auto asked = now();
        const std::optional<ClockSample> taken = sample();
        if (!taken) continue;
        samples.push_back(*taken);
        const auto took = std::max(microseconds(0),
                                   std::chrono::duration_cast<microseconds>(taken->sentAt - asked));
        setUp = setUp ? std::min(*setUp, took) : took;
    }
    ClockOffset result = EstimateClockOffset(samples);
    result.setUp = setUp.value_or(microseconds(0));
    return result;
}

}  // namespace railgrab
