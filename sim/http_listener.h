#pragma once
// Runs one cpp-httplib server on a loopback port in a thread of its own and stops it when
// destroyed, so that a simulator's servers come and go with the simulator.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

namespace railsim {

class HttpListener {
  public:
    // Binds `server` (routes already set) to 127.0.0.1:`port` (0: a free port) and starts
    // serving. A connection carries up to `requestsPerConnection` requests (keep-alive; an idle
    // one is closed after 5 s), each holding a worker thread for as long as it is open. Throws
    // std::runtime_error when the port cannot be bound.
    HttpListener(std::unique_ptr<httplib::Server> server, int port, const std::string& what,
                 std::size_t requestsPerConnection = 1);
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    int Port() const { return port_; }

  private:
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::atomic<bool> done_{false};  // the serving loop has returned
    std::thread thread_;
};

// A worker pool for a server: httplib takes ownership of the pointer it is handed.
void UseThreadPool(httplib::Server& server, std::size_t threads);

}  // namespace railsim
