#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace railgrab {

// The downloaded proxy addresses. Replaced whole in one switch of the shared list, so a reader
// sees either the old list or the complete new one. Entries count from 1. The switch is
// guarded by a plain mutex held only to copy the pointer: the standard library's atomic
// shared_ptr unlocks its internal spin lock without release ordering on a reader's path, which
// ThreadSanitizer reports as a race when a refetch meets a worker's read.
class ProxyPool {
  public:
    using List = std::vector<std::string>;

    void Publish(List entries);
    std::shared_ptr<const List> Snapshot() const;
    std::size_t Size() const;
    // Entry `index` (1-based), or nothing when there is no such entry.
    std::optional<std::string> Entry(int index) const;

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const List> list_ = std::make_shared<const List>();
};

}  // namespace railgrab
