#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace railgrab::testing {

// How a child process ended.
struct ChildEnd {
    bool stillRunning = false;  // it outlived the wait and was stopped by force
    bool exited = false;
    int exitCode = -1;
    int signal = 0;  // the signal that ended it, 0 when it exited
    bool EndedNormally() const { return exited && exitCode == 0; }
    std::string Describe() const;
};

// A program run as a child process, with its standard output and standard error both written
// to one file. A child still running when the object goes is killed and reaped, so a failing
// test never leaves one behind.
class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& argv, const std::string& outputFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits up to `bound` for the child to end by itself. If it is still running then, sends
    // `stopSignal`, and SIGKILL if that has not ended it within a few seconds.
    ChildEnd Wait(std::chrono::milliseconds bound, int stopSignal);

    pid_t Pid() const { return pid_; }

  private:
    bool Reap(std::chrono::milliseconds bound, ChildEnd& end);

    pid_t pid_ = -1;
};

std::string ReadWholeFile(const std::string& path);

}  // namespace railgrab::testing
