#include "grab/timed_start_wait.h"

#include <algorithm>

#include "grab/timed_start.h"

namespace railgrab {

namespace {

using namespace std::chrono;

// One moment read on both clocks.
struct ClockReading {
    system_clock::time_point wall;
    steady_clock::time_point steady;
};

ClockReading Read(const MachineClocks& clocks) {
    return {clocks.wallNow(), clocks.steadyNow()};
}

// Whether the wall clock moved by more or less than the steady clock between two readings.
bool ClocksJumpedApart(const ClockReading& before, const ClockReading& after) {
    const auto wall = duration_cast<milliseconds>(after.wall - before.wall);
    const auto steady = duration_cast<milliseconds>(after.steady - before.steady);
    return abs(wall - steady) > kClockJumpTolerance;
}

}  // namespace

std::optional<ClockOffset> WaitForLaunch(system_clock::time_point opening, ClockOffset clock,
                                         const std::stop_token& stop, const MachineClocks& clocks,
                                         const std::function<ClockOffset()>& measure) {
    ClockReading last = Read(clocks);
    while (!stop.stop_requested()) {
        const auto left = LaunchMoment(opening, clock) - ServiceTime(clock, last.wall);
        if (left <= system_clock::duration::zero()) return clock;
        const milliseconds slice =
            std::min<milliseconds>(ceil<milliseconds>(left), kTimedStartSlice);
        if (!clocks.pause(stop, slice)) return std::nullopt;
        const ClockReading now = Read(clocks);
        if (ClocksJumpedApart(last, now)) {
            // Asleep, or the clock was set: the offset read before may no longer hold.
            const ClockOffset again = measure();
            if (again.measured) clock = again;
            last = Read(clocks);  // the measurement's own seconds are no jump
        } else {
            last = now;
        }
    }
    return std::nullopt;
}

}  // namespace railgrab
