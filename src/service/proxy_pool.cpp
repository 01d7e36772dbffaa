#include "service/proxy_pool.h"

namespace railgrab {

void ProxyPool::Publish(List entries) {
    list_.store(std::make_shared<const List>(std::move(entries)));
}

std::shared_ptr<const ProxyPool::List> ProxyPool::Snapshot() const {
    return list_.load();
}

std::size_t ProxyPool::Size() const {
    return list_.load()->size();
}

std::optional<std::string> ProxyPool::Entry(int index) const {
    const std::shared_ptr<const List> list = list_.load();
    if (index < 1 || static_cast<std::size_t>(index) > list->size()) return std::nullopt;
    return (*list)[static_cast<std::size_t>(index) - 1];
}

}  // namespace railgrab
