/*
 * Ends child processes and collects their exit status so that no zombies are left. Terminate asks
 * with SIGTERM, and ReapBy polls for the exit and turns to SIGKILL at the deadline.
 */
#include "child_process.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

namespace railsim {

void ReapBy(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    if (pid <= 0) return;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
        // Zero means the child still runs. An error other than EINTR, such as ECHILD, leaves
        // nothing to wait for.
        if (r == pid || (r < 0 && errno != EINTR)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be blocked, so this wait needs no deadline.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

std::chrono::steady_clock::time_point StopDeadline() {
    return std::chrono::steady_clock::now() + std::chrono::seconds(2);
}

void Terminate(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ReapBy(pid, StopDeadline());
}

PlainSignals::PlainSignals() {
    posix_spawnattr_init(&attr_);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr_, &none);
    // An ignored signal stays ignored across exec, so clearing the mask alone would not be enough.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGHUP);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

PlainSignals::~PlainSignals() {
    posix_spawnattr_destroy(&attr_);
}

}  // namespace railsim
