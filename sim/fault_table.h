#pragma once
// Faults injected through the control port, per path or for every path ("*"), and the
// interruptible pauses that latency and stall faults need (a stopping simulator must not
// wait out a minute-long stall).

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "simulator.h"

namespace railsim {

bool IsFaultKind(const std::string& kind);

class FaultTable {
  public:
    void Add(const std::string& path, const Fault& fault);
    void Clear();
    // The fault for this request from `source`, if any (the path's own first, then "*"; the
    // first listed for that source or for any); counts it down.
    std::optional<Fault> Take(const std::string& path, const std::string& source);

    // Sleeps up to `duration`; returns false when woken because the simulator stops.
    bool Pause(std::chrono::milliseconds duration);
    void StopPauses();

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<std::string, std::vector<Fault>> faults_;
};

}  // namespace railsim
