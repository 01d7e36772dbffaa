#pragma once

#include <chrono>
#include <stop_token>

namespace railgrab {

// Waits `duration`, or less when a stop is requested on `stop`: the stop wakes the wait, so a
// stopped worker wakes at once instead of finishing its pause. Returns true when the full pause
// elapsed without a stop. A default token never stops, which gives the plain waits of an order
// sequence the same clock.
bool PauseUnlessStopped(std::stop_token stop, std::chrono::milliseconds duration);
// The same, until a moment of the steady clock (at once when it has passed).
bool PauseUntilUnlessStopped(std::stop_token stop, std::chrono::steady_clock::time_point until);

}  // namespace railgrab
