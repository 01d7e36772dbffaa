#pragma once

#include <atomic>
#include <chrono>

namespace railgrab {

// When the next keep-alive check of the login is due. The direct workers of every launch share
// one schedule: whichever of them finds the check due first sends it, so the service sees one
// check per interval however many tasks run. Any thread.
class SessionHeartbeat {
  public:
    using Clock = std::chrono::steady_clock;

    explicit SessionHeartbeat(std::chrono::milliseconds interval);

    // A launch begins at `now`. A check already due (nobody sent one since the last workers
    // stopped, or none ever ran) moves to one interval from now, so that no launch opens with
    // a check ahead of its first query; a check still ahead stays, so that workers already
    // running keep their rhythm.
    void Arm(Clock::time_point now);
    // True for exactly one caller once the check is due: that caller sends it, and the next one
    // is due an interval later. False for everybody else, and before the first Arm.
    bool Claim(Clock::time_point now);

  private:
    const Clock::duration interval_;
    // The due moment as a count of the clock's ticks, so that it can be swapped atomically;
    // never, until a launch arms it.
    std::atomic<Clock::rep> due_{Clock::time_point::max().time_since_epoch().count()};
};

}  // namespace railgrab
