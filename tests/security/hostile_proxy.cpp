/*
 * Runs a loopback proxy on its own thread that cheats each client in one of three ways. The
 * constructor opens the port before the thread starts, so a client may connect as soon as the
 * object exists. The thread takes one connection at a time, reads the request head, then plays the
 * part chosen by kind_. What it collects is shared with the calling thread under mutex_, and the
 * destructor stops and joins the thread before it closes the port.
 */
#include "hostile_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

namespace railgrab::testing {
namespace {

// Closes the connection on whichever return path Handle takes.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads what is there within `waitMs`, appending to `out`; returns false on end or error.
bool ReadSome(int fd, std::string& out, int waitMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    out.append(buffer, static_cast<std::size_t>(n));
    return true;
}

void SendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL turns a write to a client that has hung up into an error return; SIGPIPE
        // would end the whole test process.
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace

HostileProxy::HostileProxy(Kind kind, std::string certFile, std::string keyFile)
    : kind_(kind), certFile_(std::move(certFile)), keyFile_(std::move(keyFile)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one; getsockname reads it back for Address().
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("hostile proxy: cannot listen");
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::jthread([this](const std::stop_token& stop) { Serve(stop); });
}

HostileProxy::~HostileProxy() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
}

std::string HostileProxy::Address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::string HostileProxy::ReceivedRaw() const {
    std::lock_guard lock(mutex_);
    return raw_;
}

std::string HostileProxy::ReceivedDecrypted() const {
    std::lock_guard lock(mutex_);
    return decrypted_;
}

void HostileProxy::Serve(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        pollfd p{listenFd_, POLLIN, 0};
        // The short timeout lets an idle loop notice a stop request within about 50 ms.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        ++connections_;
        Handle(fd);
    }
}

void HostileProxy::Handle(int fd) {
    // Declared first and so destroyed last: the SSL object below is freed before its socket
    // closes.
    const FdCloser closer{fd};
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos && ReadSome(fd, request, 2000)) {
    }
    {
        std::lock_guard lock(mutex_);
        raw_ += request;
    }
    switch (kind_) {
        case Kind::Garbage:
            static constexpr char kGarbage[] =
                "\x16\x03\x01\xff\xfe garbage \x00\x01\x02 HTTP/9.9 ???\r\n";
            // The length comes from the array, because the text holds a NUL byte that would end a
            // C string early; the 1 is its closing NUL.
            SendAll(fd, std::string(kGarbage, sizeof kGarbage - 1));
            return;
        case Kind::ForgedAnswer: {
            // Claims the tunnel is up, then answers in plain text as if it were the service.
            SendAll(fd,
                    "HTTP/1.1 200 Connection established\r\n\r\n"
                    "HTTP/1.1 200 OK\r\nContent-Length: 44\r\n\r\n"
                    "{\"data\":{\"result\":[\"forged|Y\"]},\"x\":1}}}}}}");
            std::string rest;
            // Reads on until 500 ms pass in silence or the client closes. The lock is taken
            // afterwards, so readers are not held up meanwhile.
            while (ReadSome(fd, rest, 500)) {
            }
            std::lock_guard lock(mutex_);
            raw_ += rest;
            return;
        }
        case Kind::ManInTheMiddle: {
            SendAll(fd, "HTTP/1.1 200 Connection established\r\n\r\n");
            const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(
                SSL_CTX_new(TLS_server_method()), &SSL_CTX_free);
            if (!ctx || SSL_CTX_use_certificate_chain_file(ctx.get(), certFile_.c_str()) != 1 ||
                SSL_CTX_use_PrivateKey_file(ctx.get(), keyFile_.c_str(), SSL_FILETYPE_PEM) != 1) {
                return;
            }
            const std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ctx.get()), &SSL_free);
            // SSL_set_fd leaves closing the socket to `closer`.
            SSL_set_fd(ssl.get(), fd);
            if (SSL_accept(ssl.get()) != 1) return;  // the client refused our certificate
            char buffer[4096];
            const int n = SSL_read(ssl.get(), buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard lock(mutex_);
                decrypted_.append(buffer, static_cast<std::size_t>(n));
            }
            return;
        }
    }
}

}  // namespace railgrab::testing
