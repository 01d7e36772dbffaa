// The Date header reader. Properties: a text it accepts names a second that, written back in the
// header's one form, is read as the same second, and, unless it names a leap second, is the very
// text it was given.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service/service_clock.h"

namespace {

std::string HeaderOf(std::int64_t seconds) {
    using namespace std::chrono;
    static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const sys_seconds t{std::chrono::seconds(seconds)};
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d GMT",
                  kWeekdays[weekday{day}.c_encoding()], static_cast<unsigned>(ymd.day()),
                  kMonths[static_cast<unsigned>(ymd.month()) - 1], static_cast<int>(ymd.year()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int64_t> seconds = railgrab::ParseHttpDate(text);
    if (!seconds) return 0;
    // Four-digit years only: 0000-01-01 to 9999-12-31 23:59:60.
    if (*seconds < -62167219200LL || *seconds > 253402300800LL) std::abort();
    const std::string again = HeaderOf(*seconds);
    if (railgrab::ParseHttpDate(again) != seconds) std::abort();
    if (text.substr(23, 2) != "60" && again != text) std::abort();
    return 0;
}
