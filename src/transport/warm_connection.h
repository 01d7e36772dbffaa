#pragma once

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace railgrab {

struct ExtraTrust;

// A connection kept open from one exchange to the next (HTTP/1.1 keep-alive), so that a request
// pays one round trip instead of a new TCP connection, proxy tunnel and TLS handshake. It is
// the libcurl handle whose connection cache holds the open connections (one per server and
// proxy it met, at most a few), and belongs to whoever made it: a grab worker keeps its own,
// nothing of it is shared with another worker. Several threads may name the same one (the
// window's calls do): it serves one exchange at a time, and an exchange that finds it busy
// opens a connection of its own instead of waiting.
class WarmConnection {
  public:
    WarmConnection();
    ~WarmConnection();  // closes its connections
    WarmConnection(const WarmConnection&) = delete;
    WarmConnection& operator=(const WarmConnection&) = delete;

  private:
    friend class ExchangeHandle;
    struct EasyDeleter {
        void operator()(CURL* h) const { curl_easy_cleanup(h); }
    };
    std::mutex mutex_;  // held for the whole of one exchange
    std::unique_ptr<CURL, EasyDeleter> easy_;
    // The trust its connections were checked under: one made under other CA settings is
    // never reused.
    const ExtraTrust* trust_ = nullptr;
};

// Makes `connection` the one that the exchanges of this thread use, for as long as the object
// lives (the previous one, if any, comes back afterwards). Exchanges of a thread without one,
// or with TransportConfig::freshConnections set, open a fresh connection each.
class UseWarmConnection {
  public:
    explicit UseWarmConnection(WarmConnection& connection);
    ~UseWarmConnection();
    UseWarmConnection(const UseWarmConnection&) = delete;
    UseWarmConnection& operator=(const UseWarmConnection&) = delete;

  private:
    WarmConnection* previous_;
};

// The libcurl handle of one exchange: the calling thread's warm connection when it has a free
// one made under `trust`, reset to default options with its open connections kept; otherwise a
// new handle whose connection closes after the exchange (Warm() false).
class ExchangeHandle {
  public:
    ExchangeHandle(bool mayUseWarm, const ExtraTrust& trust);
    ExchangeHandle(const ExchangeHandle&) = delete;
    ExchangeHandle& operator=(const ExchangeHandle&) = delete;
    CURL* Get() const { return handle_; }  // null when libcurl could not make one
    bool Warm() const { return lock_.owns_lock(); }

  private:
    std::unique_lock<std::mutex> lock_;
    std::unique_ptr<CURL, WarmConnection::EasyDeleter> own_;
    CURL* handle_ = nullptr;
};

}  // namespace railgrab
