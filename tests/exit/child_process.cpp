/*
 * Spawns a program with its output sent to a file and turns the way it ended into a ChildEnd. The
 * constructor, Wait and the destructor share pid_, which is positive while a child is still to be
 * reaped and -1 otherwise, so no signal goes to a process number the system may have reused. Wait
 * polls through Reap, first for the caller's bound, then again after each signal it sends.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace railgrab::testing {

std::string ChildEnd::Describe() const {
    std::string text;
    if (stillRunning) text += "still running at the end of the wait, then ";
    if (exited) return text + "exited with code " + std::to_string(exitCode);
    if (signal != 0) {
        return text + "ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    }
    return text + "could not be reaped";
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& outputFile) {
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    // posix_spawn takes mutable char pointers, so these point into the copy in args, which must
    // stay unchanged until the call returns.
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Added after the open above, so both streams share one file offset and do not overwrite each
    // other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int rc =
        posix_spawn(&pid_, pointers.front(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv.front() + ": " + std::strerror(rc));
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

bool ChildProcess::Reap(std::chrono::milliseconds bound, ChildEnd& end) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            end.exited = WIFEXITED(status);
            end.exitCode = end.exited ? WEXITSTATUS(status) : -1;
            end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            return true;
        }
        // An error other than an interruption, such as ECHILD, leaves nothing to wait for; the
        // exit fields keep their defaults and Describe reports "could not be reaped".
        if (done < 0 && errno != EINTR) {
            pid_ = -1;
            return true;
        }
        // Tested after waitpid, so a bound of zero still polls once.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ChildEnd ChildProcess::Wait(std::chrono::milliseconds bound, int stopSignal) {
    ChildEnd end;
    if (pid_ <= 0 || Reap(bound, end)) return end;
    end.stillRunning = true;
    ::kill(pid_, stopSignal);
    if (Reap(std::chrono::seconds(5), end)) return end;
    ::kill(pid_, SIGKILL);
    Reap(std::chrono::seconds(5), end);
    return end;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace railgrab::testing
