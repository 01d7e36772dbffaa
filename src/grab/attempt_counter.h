#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace railgrab {

// The program-wide count of grab queries. Incrementing is atomic; `Count` additionally hands
// the new value to `show` under a small lock, so that values reach a queued label update in
// increasing order and the label never goes backwards, however many workers count at once.
class AttemptCounter {
  public:
    template <typename Show>
    std::int64_t Count(Show&& show) {
        const std::lock_guard lock(showMutex_);
        const std::int64_t value = value_.fetch_add(1, std::memory_order_relaxed) + 1;
        show(value);
        return value;
    }
    std::int64_t Value() const { return value_.load(std::memory_order_relaxed); }

  private:
    std::atomic<std::int64_t> value_{0};
    std::mutex showMutex_;
};

}  // namespace railgrab
