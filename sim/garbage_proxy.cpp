/*
 * Serves one loopback connection at a time on its own thread: it waits for the client's first
 * bytes, sends a fixed run of junk and closes. The socket must be listening before the thread
 * starts, and the destructor joins the thread before closing the socket, so Serve never polls a
 * closed descriptor.
 */
#include "garbage_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace railsim {

GarbageProxy::GarbageProxy() {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("garbage proxy: no socket");
    // The zeroed port asks the kernel for a free one; getsockname then fills in the number it
    // chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listenFd_, 64) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listenFd_);
        throw std::runtime_error("garbage proxy: cannot listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::jthread([this](const std::stop_token& stop) { Serve(stop); });
}

GarbageProxy::~GarbageProxy() {
    thread_.request_stop();
    thread_.join();
    close(listenFd_);
}

std::string GarbageProxy::Address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void GarbageProxy::Serve(const std::stop_token& stop) {
    // The junk contains a zero byte, so its length has to come from sizeof less the terminator;
    // strlen would cut it short.
    static constexpr char kGarbage[] = "\x16\x03\x01\xff\xfe garbage \x00\x01\x02 HTTP/9.9 ???\r\n";
    while (!stop.stop_requested()) {
        pollfd waiting{listenFd_, POLLIN, 0};
        // A short poll, so that a stop is noticed soon without a wake-up pipe.
        if (poll(&waiting, 1, 100) <= 0) continue;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Reads what the client sent first (its CONNECT), at most briefly, then answers.
        pollfd client{fd, POLLIN, 0};
        // A silent client delays the next connection, and a stop, by up to a second.
        std::array<char, 4096> request{};
        if (poll(&client, 1, 1000) > 0) (void)recv(fd, request.data(), request.size(), 0);
        (void)send(fd, kGarbage, sizeof kGarbage - 1, MSG_NOSIGNAL);
        close(fd);
    }
}

}  // namespace railsim
