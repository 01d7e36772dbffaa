#pragma once
// The simulated service in a child process, forked while the benchmark process is still
// single-threaded, so that the CPU and memory a benchmark measures are the engine's alone.
// With a round trip, a link emulator runs in the child too, in front of the service, and the
// service base handed back is the link's.
//
// The service and the link stand in for another machine. On a machine of two cores or more the
// child keeps, unless told otherwise, to the last core it may use: its threads, woken by every
// request and every delayed packet, would otherwise preempt the engine's threads on whichever
// core they run, and the engine's CPU would count switches and cold caches that a service
// across a network never causes.

#include <sched.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

#include "support/grab_scene.h"

namespace railgrab::bench {

class SimulatorProcess {
  public:
    // What the child does to its simulator about once a second while it runs (faults injected,
    // its event log emptied), on the child's own thread.
    using EverySecond = std::function<void(railsim::Simulator&)>;
    enum class Cores { OneOfItsOwn, SharedWithTheEngine };

    // Throws std::runtime_error when the child cannot start or its simulator fails to.
    explicit SimulatorProcess(const testing::GrabSceneOptions& options,
                              std::chrono::milliseconds roundTrip = std::chrono::milliseconds(-1),
                              EverySecond everySecond = {}, Cores cores = Cores::OneOfItsOwn);
    // Closes the pipe that keeps the child running and reaps it.
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    std::string serviceBase;
    std::string providerBase;
    std::string caFile;

  private:
    pid_t pid_ = -1;
    int toChild_ = -1;
};

// Keeps the calling thread, and every thread it starts while this lives, off the core that a
// simulator of its own keeps to, so that the simulator's core is its own indeed: on every other
// core, or on the first of them alone, as on a machine of two cores; the cores the thread had
// come back at the end. With fewer than two cores allowed it changes nothing.
class OffTheSimulatorsCore {
  public:
    enum class Engine { OnEveryOtherCore, OnOneCore };
    explicit OffTheSimulatorsCore(Engine engine = Engine::OnEveryOtherCore);
    ~OffTheSimulatorsCore();
    OffTheSimulatorsCore(const OffTheSimulatorsCore&) = delete;
    OffTheSimulatorsCore& operator=(const OffTheSimulatorsCore&) = delete;

  private:
    cpu_set_t before_{};
    bool restore_ = false;
};

}  // namespace railgrab::bench
