#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace railgrab {

// The seconds since 1970 (UTC) that an HTTP Date header names ("Tue, 15 Dec 2026 08:00:00 GMT",
// the form the service sends), or nothing for any other text. Never throws.
std::optional<std::int64_t> ParseHttpDate(std::string_view text);

// One answer of the service, read for its clock: when the request went out on this machine's
// clock, how long until the answer arrived, and the whole second its Date header named. The
// service wrote that second at some moment in between.
struct ClockSample {
    std::chrono::system_clock::time_point sentAt{};
    std::chrono::microseconds roundTrip{0};
    std::int64_t serviceSecond = 0;
};

// The service's clock as seen from here: service time = this machine's time + offset. The true
// offset lies within `uncertainty` of `offset` as long as the service wrote every Date second
// as it began (truncating, as HTTP servers do). `roundTrip` is the shortest one sampled.
struct ClockOffset {
    bool measured = false;  // false: no usable answer came back
    std::chrono::milliseconds offset{0};
    std::chrono::milliseconds uncertainty{0};
    std::chrono::microseconds roundTrip{0};
    // From asking for a request to its going out, the shortest measured (MeasureClockOffset
    // only): a request that has to reach the service at a moment is asked for this much earlier.
    std::chrono::microseconds setUp{0};
};

// Reads the offset from samples: keeps those whose round trip is at most twice the shortest plus
// 10 ms (a slow answer says little about when its second began), and narrows the offset to what all
// of them allow. Samples that contradict each other (the service's clock jumped) leave only the
// shortest sample's reading.
ClockOffset EstimateClockOffset(const std::vector<ClockSample>& samples);

// Measures the offset with `count` samples taken by `sample` (nothing when no answer came).
// After the first, each sample is sent at the moment when, by what is known so far, the
// service's second should change just as the request reaches it, so that every answer halves
// the range the offset can lie in until the round trip limits it. `waitUntil` waits for a
// moment of this machine's clock and `now` reads it; tests pass their own. Returns an
// unmeasured result when no sample came back.
ClockOffset MeasureClockOffset(
    const std::function<std::optional<ClockSample>()>& sample,
    const std::function<void(std::chrono::system_clock::time_point)>& waitUntil,
    const std::function<std::chrono::system_clock::time_point()>& now, int count = 8);

}  // namespace railgrab
