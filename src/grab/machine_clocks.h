#pragma once

#include <chrono>
#include <functional>
#include <stop_token>

#include "grab/stop_aware_sleep.h"

namespace railgrab {

// This machine's two clocks and the pause that waits on the steady one, as one set that tests
// replace. The steady clock stands still while the machine sleeps and the wall clock does not:
// a test makes a suspend by moving only the wall clock.
struct MachineClocks {
    std::function<std::chrono::system_clock::time_point()> wallNow = [] {
        return std::chrono::system_clock::now();
    };
    std::function<std::chrono::steady_clock::time_point()> steadyNow = [] {
        return std::chrono::steady_clock::now();
    };
    // Waits `duration` on the steady clock; false when `stop` ended the wait.
    std::function<bool(std::stop_token, std::chrono::milliseconds)> pause = PauseUnlessStopped;
};

}  // namespace railgrab
