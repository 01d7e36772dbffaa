#include "http_listener.h"

#include <chrono>
#include <stdexcept>

namespace railsim {

HttpListener::HttpListener(std::unique_ptr<httplib::Server> server, int port,
                           const std::string& what, std::size_t requestsPerConnection)
    : server_(std::move(server)) {
    if (!server_->is_valid()) throw std::runtime_error(what + ": the server could not be set up");
    server_->set_keep_alive_max_count(requestsPerConnection);
    // Answers go out at once, as a production front end sends them: with Nagle's algorithm a
    // small write after the TLS session tickets waits for the client's delayed ACK (40 ms).
    server_->set_tcp_nodelay(true);
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else if (server_->bind_to_port("127.0.0.1", port)) {
        port_ = port;
    }
    if (port_ <= 0) {
        throw std::runtime_error(what + ": cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        done_ = true;
    });
}

HttpListener::~HttpListener() {
    // stop() does nothing before the serving loop has begun, and the loop would then never
    // end: a listener dropped right after it was made (a short test) waits for it to begin.
    while (!server_->is_running() && !done_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server_->stop();
    thread_.join();
}

void UseThreadPool(httplib::Server& server, std::size_t threads) {
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
}

}  // namespace railsim
