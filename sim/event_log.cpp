/*
 * Keeps a bounded queue of events in the order they were added, with one mutex around every
 * access. Once the capacity is exceeded the oldest events drop off. Readers receive copies or the
 * moved-out contents, so no reference into the queue outlives the lock.
 */
#include "event_log.h"

#include <iterator>

namespace railsim {

std::int64_t MonotonicMicros(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

std::int64_t MonotonicMicros() {
    return MonotonicMicros(std::chrono::steady_clock::now());
}

void EventLog::Add(Event event) {
    const std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    while (events_.size() > capacity_) events_.pop_front();
}

std::vector<Event> EventLog::Since(std::int64_t sinceUs) const {
    const std::lock_guard lock(mutex_);
    std::vector<Event> out;
    for (const Event& e : events_) {
        // Tests every event rather than stopping early, because the queue follows the order of
        // Add, which need not be the order of timeUs.
        if (e.timeUs >= sinceUs) out.push_back(e);
    }
    return out;
}

std::vector<Event> EventLog::Take() {
    const std::lock_guard lock(mutex_);
    std::vector<Event> out(std::make_move_iterator(events_.begin()),
                           std::make_move_iterator(events_.end()));
    events_.clear();
    return out;
}

void EventLog::Clear() {
    const std::lock_guard lock(mutex_);
    events_.clear();
}

}  // namespace railsim
