#include "transport/warm_connection.h"

#include <poll.h>

#include <utility>

namespace railgrab {

namespace {

thread_local WarmConnection* threadConnection = nullptr;

// Whether the connection that `easy` used last can carry a new request. On an idle HTTP/1.1
// connection nothing may arrive: bytes waiting there are the server's end of it (its TLS close
// alert, or the end of the stream), which it sends when it drops a connection left idle too
// long. libcurl's own check takes a waiting close alert for a live connection, sends the next
// request into it, and then sends it again on a new one, which a POST must never be.
bool LastConnectionUsable(CURL* easy) {
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK ||
        socket == CURL_SOCKET_BAD) {
        return true;  // none kept: libcurl opens one
    }
    pollfd waiting{socket, POLLIN, 0};
    return ::poll(&waiting, 1, 0) == 0;
}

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
    // A handle whose connection was made under other trust, or was dropped by the server, goes
    // with its connections.
    if (warm->easy_ && (warm->trust_ != &trust || !LastConnectionUsable(warm->easy_.get()))) {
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
