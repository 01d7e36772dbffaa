#include "grab/proxy_health.h"

namespace railgrab {

ProxyHealth::ProxyHealth(const ProxyPool& pool, std::chrono::milliseconds refetchGap,
                         std::chrono::milliseconds droppedRest)
    : pool_(pool), refetchGap_(refetchGap), droppedRest_(droppedRest) {}

bool ProxyHealth::StillResting(const std::string& address, Clock::time_point now) {
    const auto dropped = dropped_.find(address);
    if (dropped == dropped_.end()) return false;
    if (now - dropped->second < droppedRest_) return true;
    dropped_.erase(dropped);
    return false;
}

void ProxyHealth::FollowPool() {
    std::shared_ptr<const ProxyPool::List> current = pool_.Snapshot();
    if (current == followed_) return;
    const Clock::time_point now = Clock::now();
    entries_.clear();
    for (const std::string& address : *current) {
        entries_.push_back({address, 0, StillResting(address, now)});
    }
    followed_ = std::move(current);
}

int ProxyHealth::FreeEntry() const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const int index = static_cast<int>(i + 1);
        if (!entries_[i].dropped && !taken_.contains(index)) return index;
    }
    return 0;
}

void ProxyHealth::Take(int index) {
    const std::lock_guard lock(mutex_);
    taken_.insert(index);
}

ProxyHealth::Verdict ProxyHealth::Report(int index, bool carried) {
    const std::lock_guard lock(mutex_);
    FollowPool();
    const bool listed = index >= 1 && static_cast<std::size_t>(index) <= entries_.size();
    if (listed) {
        Entry& entry = entries_[static_cast<std::size_t>(index) - 1];
        if (carried) entry.failures = 0;
        if (!carried && !entry.dropped && ++entry.failures >= kFailuresToDrop) {
            entry.dropped = true;
            dropped_.insert_or_assign(entry.address, Clock::now());
        }
        if (!entry.dropped) return {index, false};
    }
    taken_.erase(index);
    const int fresh = FreeEntry();
    if (fresh != 0) taken_.insert(fresh);
    return {fresh, index != 0};
}

bool ProxyHealth::RefetchDue(Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    FollowPool();
    const ProxyCounts counts = CountsLocked();
    if (counts.working * 2 >= static_cast<int>(entries_.size()) && !entries_.empty()) return false;
    if (fetchedOnce_ && now - lastFetch_ < refetchGap_) return false;
    fetchedOnce_ = true;
    lastFetch_ = now;
    return true;
}

ProxyCounts ProxyHealth::CountsLocked() const {
    ProxyCounts counts;
    for (const Entry& entry : entries_) ++(entry.dropped ? counts.failed : counts.working);
    return counts;
}

ProxyCounts ProxyHealth::Counts() {
    const std::lock_guard lock(mutex_);
    FollowPool();
    return CountsLocked();
}

}  // namespace railgrab
