#include "grab/stop_aware_sleep.h"

#include <condition_variable>
#include <mutex>

namespace railgrab {

bool PauseUnlessStopped(std::stop_token stop, std::chrono::milliseconds duration) {
    if (stop.stop_requested()) return false;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Nothing else notifies this variable; the predicate only turns spurious wake-ups into
    // further waiting until the deadline or the stop.
    wake.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

bool PauseUntilUnlessStopped(std::stop_token stop, std::chrono::steady_clock::time_point until) {
    if (stop.stop_requested()) return false;
    // A moment already reached needs no wait: a worker's query moment usually has come by the
    // end of its cycle pause.
    if (until <= std::chrono::steady_clock::now()) return true;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_until(lock, stop, until, [] { return false; });
    return !stop.stop_requested();
}

}  // namespace railgrab
