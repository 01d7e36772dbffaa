#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

#include "grab/machine_clocks.h"
#include "service/service_clock.h"

namespace railgrab {

// The longest single pause of a timed start's wait: after each, the aim is read again.
inline constexpr std::chrono::seconds kTimedStartSlice{1};
// How far the wall clock may run apart from the steady clock over one pause before the wait
// counts it as a wake from sleep (or a clock set by hand) and measures the offset again.
inline constexpr std::chrono::seconds kClockJumpTolerance{2};

// Waits until LaunchMoment(opening, clock) on the service's clock. The wait goes in pauses of
// at most kTimedStartSlice on the steady clock and re-aims after each on the wall clock plus
// the offset, so that a machine that slept meanwhile launches as soon as it is awake instead
// of the sleep's length late. When the two clocks have moved apart by more than
// kClockJumpTolerance, the offset is measured again through `measure` before anything else (a
// failed measurement keeps the one it had). Returns the offset to aim with, or nothing when
// `stop` ended the wait. Blocks the calling thread.
std::optional<ClockOffset> WaitForLaunch(std::chrono::system_clock::time_point opening,
                                         ClockOffset clock, const std::stop_token& stop,
                                         const MachineClocks& clocks,
                                         const std::function<ClockOffset()>& measure);

}  // namespace railgrab
