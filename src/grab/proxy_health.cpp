#include "grab/proxy_health.h"

namespace railgrab {

ProxyHealth::ProxyHealth(const ProxyPool& pool, std::chrono::milliseconds refetchGap)
    : pool_(pool), refetchGap_(refetchGap) {}

void ProxyHealth::FollowPool() {
    std::shared_ptr<const ProxyPool::List> current = pool_.Snapshot();
    if (current == followed_) return;
    entries_.clear();
    for (const std::string& address : *current) {
        entries_.push_back({address, 0, dropped_.contains(address)});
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
            dropped_.insert(entry.address);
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
