#include "grab/session_heartbeat.h"

namespace railgrab {

SessionHeartbeat::SessionHeartbeat(std::chrono::milliseconds interval) : interval_(interval) {}

void SessionHeartbeat::Arm(Clock::time_point now) {
    const Clock::rep next = (now + interval_).time_since_epoch().count();
    constexpr Clock::rep kNever = Clock::time_point::max().time_since_epoch().count();
    Clock::rep due = due_.load();
    // A worker claiming the check at the same moment either wins (the check goes out and the
    // next is an interval away) or finds it moved; either way one check per interval.
    while (due <= now.time_since_epoch().count() || due == kNever) {
        if (due_.compare_exchange_weak(due, next)) return;
    }
}

bool SessionHeartbeat::Claim(Clock::time_point now) {
    Clock::rep due = due_.load();
    if (now.time_since_epoch().count() < due) return false;
    return due_.compare_exchange_strong(due, (now + interval_).time_since_epoch().count());
}

}  // namespace railgrab
