#include "grab/stop_aware_sleep.h"

#include <semaphore.h>

#include <cerrno>
#include <ctime>

namespace railgrab {
namespace {

// What a pausing worker sleeps on: a timed wait on a POSIX semaphore is one futex call, and the
// stop's post wakes it. A worker pauses after every query, and a condition variable would add
// an allocation and a second futex call (re-taking its mutex) to each pause.
class WakeableSleep {
  public:
    WakeableSleep() { sem_init(&semaphore_, 0, 0); }
    ~WakeableSleep() { sem_destroy(&semaphore_); }
    WakeableSleep(const WakeableSleep&) = delete;
    WakeableSleep& operator=(const WakeableSleep&) = delete;

    void Wake() { sem_post(&semaphore_); }

    // Until woken or `until` of the steady clock (the monotonic clock), whichever comes first.
    void SleepUntil(std::chrono::steady_clock::time_point until) {
        const auto since = until.time_since_epoch();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
        const timespec deadline{
            .tv_sec = static_cast<time_t>(seconds.count()),
            .tv_nsec = static_cast<long>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())};
        while (sem_clockwait(&semaphore_, CLOCK_MONOTONIC, &deadline) != 0 && errno == EINTR) {
        }
    }

  private:
    sem_t semaphore_{};
};

}  // namespace

bool PauseUnlessStopped(std::stop_token stop, std::chrono::milliseconds duration) {
    return PauseUntilUnlessStopped(std::move(stop), std::chrono::steady_clock::now() + duration);
}

bool PauseUntilUnlessStopped(std::stop_token stop, std::chrono::steady_clock::time_point until) {
    if (stop.stop_requested()) return false;
    // A moment already reached needs no wait: a worker's query moment usually has come by the
    // end of its cycle pause.
    if (until <= std::chrono::steady_clock::now()) return true;
    WakeableSleep sleep;
    const std::stop_callback wakeOnStop(stop, [&sleep] { sleep.Wake(); });
    sleep.SleepUntil(until);
    return !stop.stop_requested();
}

}  // namespace railgrab
