/*
 * Hands out injected faults by path and lets the delays they cause be cut short. Take picks a
 * fault and counts it down under one lock, so two requests cannot both use up its last count.
 * Pause shares that mutex but releases it while waiting, so a sleeping request does not hold up
 * Add or Take.
 */
#include "fault_table.h"

#include <algorithm>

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

std::optional<Fault> FaultTable::Take(const std::string& path, const std::string& source) {
    const std::lock_guard lock(mutex_);
    for (const std::string& key : {path, std::string("*")}) {
        const auto it = faults_.find(key);
        if (it == faults_.end()) continue;
        std::vector<Fault>& listed = it->second;
        const auto match = std::find_if(listed.begin(), listed.end(), [&](const Fault& fault) {
            return fault.source.empty() || fault.source == source;
        });
        if (match == listed.end()) continue;
        const Fault taken = *match;
        // A count of 2 serves two requests, then the entry goes; one that starts at 0 or below
        // stays until Clear. The copy comes first because erase invalidates match.
        if (match->count > 0 && --match->count == 0) listed.erase(match);
        return taken;
    }
    return std::nullopt;
}

bool FaultTable::Pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    // Once stopping_ is set it stays set, so later pauses return false at once.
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
