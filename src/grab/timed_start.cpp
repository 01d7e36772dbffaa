#include "grab/timed_start.h"

#include "transport/date_time.h"

namespace railgrab {

namespace {

using namespace std::chrono;

microseconds QueryLead(const ClockOffset& clock) {
    return clock.setUp + clock.roundTrip / 2;
}

}  // namespace

system_clock::time_point NextOpening(seconds timeOfDay, system_clock::time_point serviceNow) {
    const auto chinaMidnight = floor<days>(serviceNow + kChinaOffset) - kChinaOffset;
    const auto today = chinaMidnight + timeOfDay;
    return today > serviceNow ? system_clock::time_point(today)
                              : system_clock::time_point(today + days(1));
}

std::optional<system_clock::time_point> JustPassedOpening(seconds timeOfDay,
                                                          system_clock::time_point serviceNow) {
    const auto last = NextOpening(timeOfDay, serviceNow) - days(1);
    if (serviceNow - last >= kJustPassedOpening) return std::nullopt;
    return last;
}

system_clock::time_point ServiceTime(const ClockOffset& clock, system_clock::time_point localNow) {
    return localNow + clock.offset;
}

system_clock::time_point LaunchMoment(system_clock::time_point opening, const ClockOffset& clock) {
    return opening + clock.uncertainty - QueryLead(clock) - kTimedStartLead;
}

QueryAim AimAtOpening(system_clock::time_point opening, const ClockOffset& clock,
                      system_clock::time_point localNow, steady_clock::time_point steadyNow) {
    const auto untilOpening = opening - ServiceTime(clock, localNow) + clock.uncertainty;
    return {steadyNow + duration_cast<steady_clock::duration>(untilOpening), QueryLead(clock)};
}

}  // namespace railgrab
