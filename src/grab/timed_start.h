#pragma once

#include <chrono>
#include <optional>

#include "grab/query_spread.h"
#include "service/service_clock.h"

namespace railgrab {

// How long before the sale opening a timed start launches its workers: time for each to open
// and warm its connection with a usual query or two before the moment counts.
inline constexpr std::chrono::seconds kTimedStartLead{30};

// How long after an opening a start still counts it as the one meant: the user is asked
// whether to start at once instead of having it moved to the next day.
inline constexpr std::chrono::hours kJustPassedOpening{1};

// The next moment, on the service's clock, whose China time of day (UTC+8, the service's) is
// `timeOfDay` from midnight: today's when it is still ahead of `serviceNow`, else tomorrow's.
std::chrono::system_clock::time_point NextOpening(std::chrono::seconds timeOfDay,
                                                  std::chrono::system_clock::time_point serviceNow);

// The last opening at `timeOfDay` at or before `serviceNow`, when it lies less than
// kJustPassedOpening back; nothing otherwise.
std::optional<std::chrono::system_clock::time_point> JustPassedOpening(
    std::chrono::seconds timeOfDay, std::chrono::system_clock::time_point serviceNow);

// The service's clock now, as this machine reads it through `clock`.
std::chrono::system_clock::time_point ServiceTime(
    const ClockOffset& clock,
    std::chrono::system_clock::time_point localNow = std::chrono::system_clock::now());

// The moment on the service's clock when a timed start for `opening` launches its workers:
// kTimedStartLead before its first query is asked for (see AimAtOpening).
std::chrono::system_clock::time_point LaunchMoment(std::chrono::system_clock::time_point opening,
                                                   const ClockOffset& clock);

// The aim of a start whose first query is to reach the service at `opening` (service clock):
// that moment on this machine's steady clock, later by the offset's uncertainty, and the lead a
// query needs (its set-up and half a round trip). A query that came early would see nothing and
// leave its worker in a whole pause; one late by the uncertainty still comes first. `localNow`
// and `steadyNow` are one moment on the two clocks.
QueryAim AimAtOpening(std::chrono::system_clock::time_point opening, const ClockOffset& clock,
                      std::chrono::system_clock::time_point localNow,
                      std::chrono::steady_clock::time_point steadyNow);

}  // namespace railgrab
