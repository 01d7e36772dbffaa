#pragma once
// A slow link between loopback peers: a TCP relay on a free loopback port that forwards every
// connection to a target address and holds every byte for half a round trip in each direction,
// so a client on the same machine pays what it would pay across a wide-area link. A new
// connection also pays the round trip of its TCP handshake: what the client sends first reaches
// the target no sooner than one and a half round trips after the connection was accepted.
//
// A clean close (FIN) and a reset (RST) reach the other side after the same half round trip.
// The relay connects to the target from the address the client connected from, so the target
// still tells the proxies apart. Placed in front of the simulated service (its service base points
// at the relay), it carries direct requests and the CONNECT tunnels of the simulator's proxies
// alike.
//
// One thread serves every connection (epoll), so hundreds of connections cost no more threads.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace railsim {

class LinkEmulator {
  public:
    // Relays to targetHost:targetPort (an IPv4 address such as "127.0.0.1").
    LinkEmulator(std::string targetHost, int targetPort,
                 std::chrono::milliseconds roundTrip = std::chrono::milliseconds(30));
    ~LinkEmulator();  // Stop()
    LinkEmulator(const LinkEmulator&) = delete;
    LinkEmulator& operator=(const LinkEmulator&) = delete;

    // Listens on 127.0.0.1 on a free port and starts relaying. Throws std::runtime_error when
    // it cannot listen. Call once.
    void Start();
    // The listening port (0 before Start).
    int Port() const { return port_; }
    // "127.0.0.1:<port>".
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Stops relaying and closes every connection at once (held bytes are dropped); safe to
    // call twice. Waits for the relay thread, which never blocks for long.
    void Stop();

    std::chrono::milliseconds RoundTrip() const { return roundTrip_; }
    // How many connections it has accepted so far (any thread).
    std::uint64_t Accepted() const { return accepted_.load(); }

  private:
    void Run();

    std::string targetHost_;
    int targetPort_;
    std::chrono::milliseconds roundTrip_;
    int port_ = 0;
    int listenFd_ = -1;
    int wakeFd_ = -1;  // eventfd: Stop() wakes the relay thread through it
    std::atomic<std::uint64_t> accepted_{0};
    std::thread thread_;
};

}  // namespace railsim
