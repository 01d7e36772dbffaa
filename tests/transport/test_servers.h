#pragma once
// Loopback test servers for the transport tests and benchmarks:
//  - TempDir: a fresh folder under the system temp dir, removed at the end;
//  - HttpsTestServer: cpp-httplib's SSLServer on a free 127.0.0.1 port, run on its own thread;
//  - RawTlsServer: a tiny TLS acceptor that records each request's raw bytes (header order
//    included) and answers with fixed raw bytes, or never answers, or lets them trickle.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "tls_material.h"

namespace railtest {

class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "railgrab-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string Sub(const std::string& name) const {
        return (std::filesystem::path(path_) / name).string();
    }

  private:
    std::string path_;
};

class HttpsTestServer {
  public:
    explicit HttpsTestServer(const railsim::TlsFiles& files, int threads = 16)
        : server_(files.serverCert.c_str(), files.serverKey.c_str()) {
        if (!server_.is_valid()) throw std::runtime_error("SSLServer: invalid TLS material");
        server_.new_task_queue = [threads] {
            return new httplib::ThreadPool(static_cast<size_t>(threads));
        };
        server_.set_tcp_nodelay(true);  // no 40 ms wait for a delayed ACK between small writes
    }
    ~HttpsTestServer() { Stop(); }
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    httplib::SSLServer& Server() { return server_; }

    // Binds a free port on 127.0.0.1 and serves on a thread of its own.
    void Start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("SSLServer: no port");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    void Stop() {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    int Port() const { return port_; }
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(port_); }

  private:
    httplib::SSLServer server_;
    std::thread thread_;
    int port_ = 0;
};

// Listens on 127.0.0.1; serves one connection at a time: TLS handshake, reads one request
// (head and Content-Length body), records it and writes `response` and closes (kAnswer),
// writes nothing and holds the connection (kNeverAnswer), or writes `response` and then holds
// the connection (kAnswerThenHang: give a response shorter than its Content-Length), or writes
// the head of `response` and then its body one byte every 50 ms and closes (kTrickle: never
// stalls, but takes its time).
class RawTlsServer {
  public:
    enum Mode { kAnswer, kNeverAnswer, kAnswerThenHang, kTrickle };
    RawTlsServer(const railsim::TlsFiles& files, std::string response, Mode mode = kAnswer)
        : response_(std::move(response)), mode_(mode) {
        // A trickle goes on writing after the client gave up; a write to the closed connection
        // must fail, not end the test program.
        if (mode_ == kTrickle) ::signal(SIGPIPE, SIG_IGN);
        ctx_ = SSL_CTX_new(TLS_server_method());
        if (!ctx_ ||
            SSL_CTX_use_certificate_file(ctx_, files.serverCert.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx_, files.serverKey.c_str(), SSL_FILETYPE_PEM) != 1) {
            throw std::runtime_error("RawTlsServer: TLS material");
        }
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listenFd_, 16) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            throw std::runtime_error("RawTlsServer: listen");
        }
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~RawTlsServer() {
        stop_ = true;
        thread_.join();
        ::close(listenFd_);
        SSL_CTX_free(ctx_);
    }
    RawTlsServer(const RawTlsServer&) = delete;
    RawTlsServer& operator=(const RawTlsServer&) = delete;

    int Port() const { return port_; }
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    bool WaitReadable(int fd) {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            const int r = ::poll(&p, 1, 50);
            if (r > 0) return true;
            if (r < 0 && errno != EINTR) return false;
        }
        return false;
    }

    void Run() {
        while (!stop_) {
            if (!WaitReadable(listenFd_)) continue;
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            Serve(fd);
            ::close(fd);
        }
    }

    void Serve(int fd) {
        SSL* ssl = SSL_new(ctx_);
        SSL_set_fd(ssl, fd);
        timeval tv{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        if (SSL_accept(ssl) == 1) {
            std::string request;
            char buf[4096];
            std::size_t need = std::string::npos;
            while (true) {
                const std::size_t headEnd = request.find("\r\n\r\n");
                if (headEnd != std::string::npos && need == std::string::npos) {
                    std::size_t length = 0;
                    const std::string head = request.substr(0, headEnd);
                    std::size_t at = 0;
                    while ((at = head.find("\r\n", at)) != std::string::npos) {
                        at += 2;
                        if (strncasecmp(head.c_str() + at, "Content-Length:", 15) == 0) {
                            length = std::strtoul(head.c_str() + at + 15, nullptr, 10);
                        }
                    }
                    need = headEnd + 4 + length;
                }
                if (need != std::string::npos && request.size() >= need) break;
                const int n = SSL_read(ssl, buf, sizeof buf);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            if (mode_ == kTrickle) {
                const std::size_t headEnd = response_.find("\r\n\r\n");
                const std::size_t head = headEnd == std::string::npos ? 0 : headEnd + 4;
                if (head > 0) SSL_write(ssl, response_.data(), static_cast<int>(head));
                for (std::size_t i = head; i < response_.size() && !stop_; ++i) {
                    if (SSL_write(ssl, response_.data() + i, 1) != 1) break;  // the client left
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            } else if (mode_ != kNeverAnswer) {
                SSL_write(ssl, response_.data(), static_cast<int>(response_.size()));
            }
            if (mode_ == kAnswer || mode_ == kTrickle) {
                SSL_shutdown(ssl);
            } else {
                while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        SSL_free(ssl);
    }

    SSL_CTX* ctx_ = nullptr;
    int listenFd_ = -1;
    int port_ = 0;
    std::string response_;
    Mode mode_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

// A loopback port that accepts TCP connections (backlog) but never speaks: the TLS handshake
// never completes.
class SilentPort {
  public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            throw std::runtime_error("SilentPort: listen");
        }
        port_ = ntohs(addr.sin_port);
    }
    ~SilentPort() { ::close(fd_); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int Port() const { return port_; }
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(port_); }

  private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace railtest
