#include "service/proxy_pool.h"

namespace railgrab {

void ProxyPool::Publish(List entries) {
    std::shared_ptr<const List> fresh = std::make_shared<const List>(std::move(entries));
    const std::scoped_lock lock(mutex_);
    // The old list goes once the lock is let go, or with the last reader holding it.
    list_.swap(fresh);
}

std::shared_ptr<const ProxyPool::List> ProxyPool::Snapshot() const {
    const std::scoped_lock lock(mutex_);
    return list_;
}

std::size_t ProxyPool::Size() const {
    return Snapshot()->size();
}

std::optional<std::string> ProxyPool::Entry(int index) const {
    const std::shared_ptr<const List> list = Snapshot();
    if (index < 1 || static_cast<std::size_t>(index) > list->size()) return std::nullopt;
    return (*list)[static_cast<std::size_t>(index) - 1];
}

}  // namespace railgrab
