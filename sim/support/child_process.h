// Starting and stopping the helper programs the simulator and the tests run as children
// (tinyproxy, the test mailbox).
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <chrono>

namespace railsim {

// Reaps `pid`, which has been sent SIGTERM: waits until `deadline`, then kills it.
void ReapBy(pid_t pid, std::chrono::steady_clock::time_point deadline);

// The time a child is given to end after SIGTERM: two seconds from now.
std::chrono::steady_clock::time_point StopDeadline();

// Sends SIGTERM to `pid` (nothing for pid <= 0) and reaps it by StopDeadline().
void Terminate(pid_t pid);

// Spawn attributes that give a child the default handling of every signal and an empty signal
// mask: the simulator blocks SIGTERM in its own threads to wait for it, and a child that kept
// that mask would ignore the SIGTERM that stops it.
class PlainSignals {
  public:
    PlainSignals();
    ~PlainSignals();
    PlainSignals(const PlainSignals&) = delete;
    PlainSignals& operator=(const PlainSignals&) = delete;

    const posix_spawnattr_t* Get() const { return &attr_; }

  private:
    posix_spawnattr_t attr_;
};

}  // namespace railsim
