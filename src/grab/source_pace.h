#pragma once

#include <chrono>
#include <mutex>

namespace railgrab {

// When one query source (the machine's own address, or one proxy) may send its next grab
// query. A source that met the service's limit (its busy answer, an empty answer or none at
// all) is held back: twice the cycle pause after the first such answer in a row, doubling with
// each further one up to the longest hold-back; the first good answer ends it. A gap between
// queries keeps the source's own rate down however many workers share it. Any thread.
class SourcePace {
  public:
    using Clock = std::chrono::steady_clock;

    SourcePace(std::chrono::milliseconds cyclePause, std::chrono::milliseconds longestHoldBack,
               std::chrono::milliseconds queryGap = {});

    // The moment the caller's query may go out, at `now` or later, taken for it: the next
    // caller's moment is a gap later still.
    Clock::time_point TakeQueryMoment(Clock::time_point now);
    // A query of the source met the limit at `now`: returns how long the source is held back.
    std::chrono::milliseconds HeldBack(Clock::time_point now);
    // A query of the source was answered as usual.
    void Answered();

  private:
    const std::chrono::milliseconds cyclePause_;
    const std::chrono::milliseconds longestHoldBack_;
    const std::chrono::milliseconds queryGap_;
    std::mutex mutex_;
    std::chrono::milliseconds holdBack_{0};  // the last hold-back; 0 after a good answer
    Clock::time_point heldUntil_{};
    Clock::time_point lastMoment_{};
    bool queried_ = false;
};

}  // namespace railgrab
