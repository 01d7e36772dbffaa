#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grab/grab_host.h"
#include "grab/grab_timings.h"
#include "grab/machine_clocks.h"
#include "grab/trip_task.h"
#include "service/service_client.h"

namespace railgrab {

struct EngineState;

// The window-facing entry of the grab engine.
class GrabEngine {
  public:
    // Every worker holds the client and the host itself, so either may outlive the window.
    // `clocks` are what a timed start waits with.
    GrabEngine(std::shared_ptr<ServiceClient> client, std::shared_ptr<GrabHost> host,
               GrabTimings timings = {}, MachineClocks clocks = {});
    ~GrabEngine();  // stops all workers without waiting; see the implementation
    GrabEngine(const GrabEngine&) = delete;
    GrabEngine& operator=(const GrabEngine&) = delete;

    // Start button: runs the launcher for `tasks` (the grab list's tasks to grab, in list
    // order, each with its row's identity) on a new thread and returns at once. When no thread
    // can be started, the host's start button is given back.
    void StartGrabbing(std::vector<KeyedTripTask> tasks);
    // Timed start (定时开抢): returns at once; a thread of its own waits until kTimedStartLead
    // before `opening` (service clock, read through `clock`; see WaitForLaunch: a sleep of the
    // machine delays nothing, and a wake measures the clock again), then launches as
    // StartGrabbing does, aimed so that each task's first query reaches the service at the
    // opening. A stop before then cancels it without a log line. An opening already past
    // launches at once.
    // The tasks are those of the click, whatever happens to the list while it waits.
    void StartGrabbingAt(std::chrono::system_clock::time_point opening, const ClockOffset& clock,
                         std::vector<KeyedTripTask> tasks);
    // Stop button and exit: sets every registered worker's stop flag, empties the lists,
    // raises the stop generation. Never waits for a worker.
    void StopAllWorkers();
    // A grab-list row is being deleted: stops the workers of the task with its identity, in
    // every launch.
    void StopTask(std::uint64_t key);
    // Whether workers of the row's task are still polling or ordering.
    bool TaskRunning(std::uint64_t key) const;
    // Total grab queries made since start.
    std::int64_t AttemptCount() const;
    // Worker threads that have not returned yet (tests and benchmarks wait on it).
    int RunningWorkers() const;
    // Whether a timed start has not launched yet (nor been stopped): it waits for its moment.
    bool TimedStartWaiting() const;

  private:
    std::shared_ptr<EngineState> state_;  // shared with the threads, so it outlives the engine
};

// The check box rule for proxy grabbing: the message to show (empty when the count is
// accepted) for the count text; the caller unticks the box when a message comes back.
std::string ProxyCountMessage(const std::string& countText);

}  // namespace railgrab
