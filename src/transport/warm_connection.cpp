#include "transport/warm_connection.h"

#include <utility>

namespace railgrab {

namespace {

thread_local WarmConnection* threadConnection = nullptr;

}  // namespace

WarmConnection::WarmConnection() = default;
WarmConnection::~WarmConnection() = default;

UseWarmConnection::UseWarmConnection(WarmConnection& connection)
    : previous_(std::exchange(threadConnection, &connection)) {}

UseWarmConnection::~UseWarmConnection() {
    threadConnection = previous_;
}

ExchangeHandle::ExchangeHandle(bool mayUseWarm, const ExtraTrust& trust) {
    WarmConnection* const warm = mayUseWarm ? threadConnection : nullptr;
    if (warm) lock_ = std::unique_lock(warm->mutex_, std::try_to_lock);
    if (!lock_.owns_lock()) {
        own_.reset(curl_easy_init());
        handle_ = own_.get();
        if (handle_) curl_easy_setopt(handle_, CURLOPT_FORBID_REUSE, 1L);
        return;
    }
    if (warm->easy_ && warm->trust_ != &trust) {
        warm->easy_.reset();
    }
    if (warm->easy_) {
        curl_easy_reset(warm->easy_.get());  // options back to defaults, connections kept
    } else {
        warm->easy_.reset(curl_easy_init());
        warm->trust_ = &trust;
    }
    handle_ = warm->easy_.get();
    if (!handle_) lock_.unlock();
}

}  // namespace railgrab
