#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "service/proxy_pool.h"

namespace railgrab {

// How many entries of the proxy list work and how many were dropped.
struct ProxyCounts {
    int working = 0;
    int failed = 0;
    bool operator==(const ProxyCounts&) const = default;
};

// Which proxy list entries still carry queries, and which worker uses which. An entry that
// carries no query kFailuresToDrop times in a row is dropped, and its worker moves to an entry
// no other worker uses. A dropped address stays dropped in every list published within the
// rest after its drop; a list published later that names it again takes it back, with no
// failures counted. Follows the pool: a new list published there is taken up at the next call,
// entries by position as the workers hold them. Any thread.
class ProxyHealth {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kFailuresToDrop = 5;

    ProxyHealth(const ProxyPool& pool, std::chrono::milliseconds refetchGap,
                std::chrono::milliseconds droppedRest);

    // A worker starts on entry `index` (from 1).
    void Take(int index);

    // What a worker does after a query through its entry.
    struct Verdict {
        int index = 0;         // the entry to use from now on (0: none left)
        bool dropped = false;  // the worker's entry was dropped just now (or was gone already)
    };
    // `carried`: the service's answer came back through the entry. A worker without an entry
    // (index 0, or one the list no longer has) is given a free one if there is any.
    Verdict Report(int index, bool carried);

    // Whether the list is due to be fetched again: fewer than half of its entries work and no
    // fetch was due within the refetch gap. True once per gap: the caller fetches.
    bool RefetchDue(Clock::time_point now);

    ProxyCounts Counts();

  private:
    struct Entry {
        std::string address;
        int failures = 0;  // in a row
        bool dropped = false;
    };
    void FollowPool();  // under mutex_
    // Whether `address` was dropped less than the rest ago; a drop whose rest has passed is
    // forgotten here. Under mutex_.
    bool StillResting(const std::string& address, Clock::time_point now);
    int FreeEntry() const;
    ProxyCounts CountsLocked() const;

    const ProxyPool& pool_;
    const std::chrono::milliseconds refetchGap_;
    const std::chrono::milliseconds droppedRest_;
    std::mutex mutex_;
    std::shared_ptr<const ProxyPool::List> followed_;
    std::vector<Entry> entries_;                        // by position, from entry 1
    std::set<int> taken_;                               // entries a worker uses
    std::map<std::string, Clock::time_point> dropped_;  // address -> when it was dropped
    bool fetchedOnce_ = false;
    Clock::time_point lastFetch_{};
};

}  // namespace railgrab
