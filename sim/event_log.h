#pragma once
// The record of every request, bounded so that a long soak does not grow without end.

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "simulator.h"

namespace railsim {

std::int64_t MonotonicMicros();
std::int64_t MonotonicMicros(std::chrono::steady_clock::time_point t);

class EventLog {
  public:
    explicit EventLog(std::size_t capacity = 100000) : capacity_(capacity) {}
    void Add(Event event);
    // Events with timeUs >= sinceUs, oldest first.
    std::vector<Event> Since(std::int64_t sinceUs) const;
    void Clear();
    // Every event, oldest first, and an empty log: none lost in between.
    std::vector<Event> Take();

  private:
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::deque<Event> events_;
};

}  // namespace railsim
