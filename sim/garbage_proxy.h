#pragma once
// A proxy gone bad: it takes connections and answers whatever a client asks with bytes that
// are neither an HTTP answer nor a TLS record, then hangs up. Listed by the provider in place
// of a working proxy (Scenario::proxyFaults "garbage").

#include <stop_token>
#include <string>
#include <thread>

namespace railsim {

class GarbageProxy {
  public:
    GarbageProxy();  // listens on a free loopback port; throws when it cannot
    ~GarbageProxy();
    GarbageProxy(const GarbageProxy&) = delete;
    GarbageProxy& operator=(const GarbageProxy&) = delete;

    std::string Address() const;  // "127.0.0.1:PORT"

  private:
    void Serve(const std::stop_token& stop);

    int listenFd_ = -1;
    int port_ = 0;
    std::jthread thread_;
};

}  // namespace railsim
