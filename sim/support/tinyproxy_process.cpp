/*
 * Starts tinyproxy on a free loopback port with a generated configuration, and ties its life to
 * the owning object. The constructor picks a port, writes the configuration, spawns the child and
 * polls until the port accepts, trying again with another port when that fails. A shell watchdog
 * then waits on a pipe held by the owner. Stopping has a fixed order: first the watchdog, then
 * SIGTERM to the proxy, then the reaping. The reaped flag keeps a pid that was already collected
 * from being signalled or waited for again.
 */
#include "tinyproxy_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"

extern char** environ;

namespace railsim {
namespace {

// Binding to port 0 lets the kernel choose, and the socket is closed again so that tinyproxy can
// bind the number. Another process may take the port in between, which is one reason the
// constructor makes several attempts. Returns 0 on failure.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int port = 0;
    socklen_t len = sizeof addr;
    // bind does not write the chosen port back into addr, so getsockname has to fetch it.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

// A real connection is the test, because a running process says nothing about whether its port is
// open yet. On loopback a port without a listener refuses at once, so polling stays quick.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

std::string UserName() {
    // The entry lives in static storage of the C library; returning a std::string copies the name
    // out of it.
    if (const passwd* pw = ::getpwuid(::geteuid())) return pw->pw_name;
    return "nobody";
}

std::string GroupName() {
    if (const group* gr = ::getgrgid(::getegid())) return gr->gr_name;
    return "nogroup";
}

// Starts the watchdog of `child`: /bin/sh waits for the end of its standard input (the read
// end of a pipe) and then stops the child. Returns the write end, or -1 without a watchdog.
int StartWatchdog(pid_t child, pid_t* watchdog) {
    int fds[2];
    // Close-on-exec keeps the write end out of other spawned programs. A copy held there would
    // keep the pipe open after the owner's death, and the watchdog would never see its end.
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on standard input does not carry the close-on-exec flag, so it is the one end
    // the shell keeps.
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // After sh -c and the script, the next argument becomes $0, here the pid of the child. read
    // returns when the pipe closes; then come SIGTERM, up to 20 checks 0.1 s apart (about 2 s),
    // and SIGKILL for a child that is still there.
    std::string script =
        "read _; kill -TERM $0 2>/dev/null; i=0; "
        "while kill -0 $0 2>/dev/null && [ $i -lt 20 ]; do sleep 0.1; i=$((i+1)); done; "
        "kill -KILL $0 2>/dev/null";
    std::string sh = "/bin/sh", dashC = "-c", pid = std::to_string(child);
    char* argv[] = {sh.data(), dashC.data(), script.data(), pid.data(), nullptr};
    const PlainSignals signals;
    const int rc = ::posix_spawn(watchdog, sh.c_str(), &actions, signals.Get(), argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        *watchdog = -1;
        return -1;
    }
    // The caller must keep this descriptor open for as long as the child should live.
    return fds[1];
}

}  // namespace

TinyproxyProcess::TinyproxyProcess(const std::string& workDir, const std::string& bindAddress,
                                   const std::string& executable)
    : bindAddress_(bindAddress), workDir_(workDir) {
    std::error_code ec;
    std::filesystem::create_directories(workDir, ec);
    if (ec) throw std::runtime_error("tinyproxy: cannot create " + workDir + ": " + ec.message());
    const std::string conf = (std::filesystem::path(workDir) / "tinyproxy.conf").string();
    const std::string log = (std::filesystem::path(workDir) / "tinyproxy.log").string();
    const std::string out = (std::filesystem::path(workDir) / "tinyproxy.out").string();

    std::string lastProblem = "no attempt";
    // Each attempt takes a new port and rewrites the configuration. Only the last problem is
    // reported when all five fail.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = FreeLoopbackPort();
        if (port == 0) {
            lastProblem = "no free port";
            continue;
        }
        {
            std::ofstream f(conf, std::ios::trunc);
            // tinyproxy drops privileges only when it runs as root; naming the current user and
            // group keeps it as it is in both cases.
            f << "User " << UserName() << "\n"
              << "Group " << GroupName() << "\n"
              << "Port " << port << "\n"
              << "Listen 127.0.0.1\n";
            // Without this line the system chooses the source address of outgoing connections.
            if (!bindAddress.empty()) f << "Bind " << bindAddress << "\n";
            f << "Timeout 60\n"
              << "MaxClients 200\n"
              << "Allow 127.0.0.1\n"
              << "DisableViaHeader Yes\n"
              << "LogFile \"" << log << "\"\n"
              << "LogLevel Warning\n";
            if (!f) throw std::runtime_error("tinyproxy: cannot write " + conf);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // Appending keeps the output of earlier attempts, to which the error message refers.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        // This must follow the opening of standard output, since the actions run in order and
        // standard error copies what is there at that moment.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<std::string> argStrings{executable, "-d", "-c", conf};
        std::vector<char*> argv;
        for (auto& a : argStrings) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const PlainSignals signals;
        const int rc =
            ::posix_spawn(&pid, executable.c_str(), &actions, signals.Get(), argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // Another port would not cure a program that cannot be started, so this throws instead of
        // trying again.
        if (rc != 0) throw std::runtime_error("tinyproxy: cannot start " + executable);

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        bool up = false, died = false;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Accepts(port)) {
                up = true;
                break;
            }
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                died = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The members are set only now, so a failed attempt leaves nothing in the object to stop.
        if (up) {
            pid_ = pid;
            port_ = port;
            watchdogPipe_ = StartWatchdog(pid_, &watchdog_);
            return;
        }
        // A child that died was already reaped by the waitpid above, and its pid may by now belong
        // to another process.
        if (!died) Terminate(pid);
        lastProblem =
            died ? "tinyproxy exited at start (see " + out + ")" : "port did not open in 5 s";
    }
    throw std::runtime_error("tinyproxy: " + lastProblem);
}

TinyproxyProcess::~TinyproxyProcess() {
    Stop();
}

// The source is left with -1 for its pids and pipe, so its destructor cannot stop the child that
// has moved here, for instance when a vector grows.
TinyproxyProcess::TinyproxyProcess(TinyproxyProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      port_(std::exchange(other.port_, 0)),
      reaped_(std::exchange(other.reaped_, false)),
      watchdog_(std::exchange(other.watchdog_, -1)),
      watchdogPipe_(std::exchange(other.watchdogPipe_, -1)),
      bindAddress_(std::move(other.bindAddress_)),
      workDir_(std::move(other.workDir_)) {}

TinyproxyProcess& TinyproxyProcess::operator=(TinyproxyProcess&& other) noexcept {
    if (this != &other) {
        // The child held so far must end before its pid is overwritten, or nothing would stop it.
        // The self-assignment test keeps this from stopping the very child being assigned.
        Stop();
        pid_ = std::exchange(other.pid_, -1);
        port_ = std::exchange(other.port_, 0);
        reaped_ = std::exchange(other.reaped_, false);
        watchdog_ = std::exchange(other.watchdog_, -1);
        watchdogPipe_ = std::exchange(other.watchdogPipe_, -1);
        bindAddress_ = std::move(other.bindAddress_);
        workDir_ = std::move(other.workDir_);
    }
    return *this;
}

bool TinyproxyProcess::Running() const {
    if (pid_ <= 0 || reaped_) return false;
    // waitpid gives 0 while the child runs. Once it gives the pid, the child is reaped and the
    // number is free for reuse, so the result is remembered.
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

void TinyproxyProcess::Stop() {
    BeginStop();
    FinishStop(StopDeadline());
}

void TinyproxyProcess::BeginStop() {
    // The watchdog goes first, so it can never act on a pid that has already been reaped.
    if (const pid_t w = std::exchange(watchdog_, -1); w > 0) {
        ::kill(w, SIGKILL);
        // The wait is repeated when a signal interrupts it, so the watchdog does not stay behind
        // as a zombie.
        while (::waitpid(w, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    // Closing the pipe while the watchdog still lived would set it off.
    if (const int fd = std::exchange(watchdogPipe_, -1); fd >= 0) ::close(fd);
    // The test for a positive pid matters: kill with -1 would signal every process this one may
    // signal.
    if (pid_ > 0 && !reaped_) ::kill(pid_, SIGTERM);
}

void TinyproxyProcess::FinishStop(std::chrono::steady_clock::time_point deadline) {
    // Both fields return to their initial values, so Running() then reports false and a later
    // BeginStop() sends no signal.
    const pid_t pid = std::exchange(pid_, -1);
    if (!std::exchange(reaped_, false)) ReapBy(pid, deadline);
}

void StopTogether(std::vector<TinyproxyProcess>& proxies) {
    for (TinyproxyProcess& p : proxies) p.BeginStop();
    // One deadline is shared by all. With ten proxies that ignore SIGTERM the wait is about 2 s,
    // where stopping them in turn would take about 20 s.
    const auto deadline = StopDeadline();
    for (TinyproxyProcess& p : proxies) p.FinishStop(deadline);
    proxies.clear();
}

}  // namespace railsim
