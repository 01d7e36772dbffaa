#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace railgrab {

// The downloaded proxy addresses. Replaced whole in one atomic switch, so a reader sees
// either the old list or the complete new one. Entries count from 1.
class ProxyPool {
  public:
    using List = std::vector<std::string>;

    void Publish(List entries);
    std::shared_ptr<const List> Snapshot() const;
    std::size_t Size() const;
    // Entry `index` (1-based), or nothing when there is no such entry.
    std::optional<std::string> Entry(int index) const;

  private:
    std::atomic<std::shared_ptr<const List>> list_{std::make_shared<const List>()};
};

}  // namespace railgrab
