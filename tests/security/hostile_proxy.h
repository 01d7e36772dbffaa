#pragma once
// Proxies that turn on their users: one that answers CONNECT and then presents its own
// certificate (a man in the middle), one that answers garbage, and one that answers CONNECT
// with a forged plain-text HTTP answer. Each records every byte a client sent it.

#include <atomic>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace railgrab::testing {

class HostileProxy {
  public:
    enum class Kind { ManInTheMiddle, Garbage, ForgedAnswer };

    // For ManInTheMiddle, `certFile`/`keyFile` are the certificate it presents.
    HostileProxy(Kind kind, std::string certFile = {}, std::string keyFile = {});
    ~HostileProxy();
    HostileProxy(const HostileProxy&) = delete;
    HostileProxy& operator=(const HostileProxy&) = delete;

    std::string Address() const;  // "127.0.0.1:PORT"
    // Everything clients sent, raw, and (for the man in the middle) whatever it could decrypt.
    std::string ReceivedRaw() const;
    std::string ReceivedDecrypted() const;
    int Connections() const { return connections_; }

  private:
    void Serve(const std::stop_token& stop);
    void Handle(int fd);

    Kind kind_;
    std::string certFile_, keyFile_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::string raw_, decrypted_;
    std::jthread thread_;
};

}  // namespace railgrab::testing
