#pragma once
// A tinyproxy child process for the simulator and the tests: an HTTP proxy on a free loopback
// port that also tunnels CONNECT to any port, optionally sending its outgoing connections from a
// given local address (so a server can tell through which proxy a request came).

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace railsim {

class TinyproxyProcess {
  public:
    // Writes <workDir>/tinyproxy.conf (workDir is created when missing), starts
    // /usr/bin/tinyproxy -d -c <conf> and waits (at most about 5 s) until its port accepts
    // connections. `bindAddress` (e.g. "127.0.0.11"), when not empty, becomes the tinyproxy
    // `Bind` address of outgoing connections. Throws std::runtime_error when it cannot start.
    explicit TinyproxyProcess(const std::string& workDir, const std::string& bindAddress = "",
                              const std::string& executable = "/usr/bin/tinyproxy");
    // Stops the child: SIGTERM, then SIGKILL after about 2 s, and reaps it.
    // A small watchdog process (/bin/sh) holds the read end of a pipe whose write end only this
    // object holds: when the owning process dies without running the destructor (crash,
    // SIGKILL, a test time-out), the pipe closes and the watchdog stops tinyproxy, so no
    // orphaned proxies are left behind.
    ~TinyproxyProcess();

    TinyproxyProcess(TinyproxyProcess&& other) noexcept;
    TinyproxyProcess& operator=(TinyproxyProcess&& other) noexcept;
    TinyproxyProcess(const TinyproxyProcess&) = delete;
    TinyproxyProcess& operator=(const TinyproxyProcess&) = delete;

    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }  // host:port
    const std::string& BindAddress() const { return bindAddress_; }
    pid_t Pid() const { return pid_; }
    // Whether the child is still running.
    bool Running() const;
    // Stops the child now (what the destructor does); safe to call twice.
    void Stop();
    // Stop() in two halves, so that many children are stopped together (StopTogether): the
    // first sends SIGTERM and returns at once, the second reaps the child, killing it when it is
    // still running at `deadline`.
    void BeginStop();
    void FinishStop(std::chrono::steady_clock::time_point deadline);

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    mutable bool reaped_ = false;  // Running() found the child gone and reaped it
    pid_t watchdog_ = -1;
    int watchdogPipe_ = -1;  // write end; closing it (or dying) sets the watchdog off
    std::string bindAddress_;
    std::string workDir_;
};

// Stops every proxy of `proxies` at the same time and empties the list: one wait of at most
// about 2 s in all, not one per proxy.
void StopTogether(std::vector<TinyproxyProcess>& proxies);

}  // namespace railsim
