#include "fault_table.h"

namespace railsim {

bool IsFaultKind(const std::string& kind) {
    static const char* const kKinds[] = {"latency",  "stall", "reset",     "http500",
                                         "truncate", "close", "malformed", "message",
                                         "busy",     "empty", "ban",       "loginPage"};
    for (const char* k : kKinds) {
        if (kind == k) return true;
    }
    return false;
}

void FaultTable::Add(const std::string& path, const Fault& fault) {
    const std::lock_guard lock(mutex_);
    faults_[path].push_back(fault);
}

void FaultTable::Clear() {
    const std::lock_guard lock(mutex_);
    faults_.clear();
}

std::optional<Fault> FaultTable::Take(const std::string& path) {
    const std::lock_guard lock(mutex_);
    for (const std::string& key : {path, std::string("*")}) {
        const auto it = faults_.find(key);
        if (it == faults_.end() || it->second.empty()) continue;
        Fault& fault = it->second.front();
        const Fault taken = fault;
        if (fault.count > 0 && --fault.count == 0) it->second.erase(it->second.begin());
        return taken;
    }
    return std::nullopt;
}

bool FaultTable::Pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, duration, [this] { return stopping_; });
}

void FaultTable::StopPauses() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

}  // namespace railsim
