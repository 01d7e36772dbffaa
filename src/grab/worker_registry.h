#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

#include "grab/grab_task.h"

namespace railgrab {

// One started grab worker: its task, its launch values and its stop flag. The worker thread
// and the registry share it, so it lives as long as either needs it.
struct Worker {
    int id = 0;  // identifies the worker in the launch log line
    std::shared_ptr<GrabTask> task;
    bool useProxy = false;
    int proxyIndex = 0;     // proxy pool entry, from 1; 0 for a direct worker
    int spreadPlace = 0;    // k of its task's spread (FirstQueryTime, QueryDate): its launch entry
    std::stop_source stop;  // atomic flag; requesting a stop also wakes the worker's pauses
    std::atomic<bool> ended{false};  // the worker's thread has returned
    // No query before this moment: the worker's place in its task's spread (set at launch).
    std::chrono::steady_clock::time_point firstQueryAt{};
    // Polls at the usual pace until its first query is less than two pauses away, so that its
    // connection is warm when that moment comes (a start aimed at the sale opening).
    bool warmUp = false;
};

inline bool StopRequested(const Worker& worker) {
    return worker.stop.stop_requested();
}

// The lists of started workers and the stop generation, under one lock. A launcher notes the
// generation when it begins; once a stop has raised it, the launcher's registrations are
// refused, so no worker it starts afterwards escapes the stop.
class WorkerRegistry {
  public:
    using WorkerList = std::vector<std::shared_ptr<Worker>>;
    using TaskList = std::vector<std::shared_ptr<GrabTask>>;

    std::uint64_t Generation() const;

    // Appends the worker to its list and returns true, or returns false and appends nothing
    // when a stop has happened since `generation` was noted.
    bool RegisterWorker(const std::shared_ptr<Worker>& worker, std::uint64_t generation);

    // Sets the stop flag of every listed worker (proxy workers first), empties both lists and
    // raises the generation. Never waits for a worker; callable from any thread. Returns the
    // tasks of the stopped workers, each once.
    TaskList StopAllWorkers();

    // Stops the tasks with the window's row identity `key`, in every launch still listed: the
    // row is being deleted. The lists stay as they are. Returns the stopped tasks, each once.
    TaskList StopTask(std::uint64_t key);
    // Whether a listed worker of a task with that identity is still running and not stopped.
    bool TaskRunning(std::uint64_t key) const;

    WorkerList DirectWorkers() const;
    WorkerList ProxyWorkers() const;

  private:
    mutable std::mutex mutex_;
    WorkerList direct_;
    WorkerList proxy_;
    std::uint64_t generation_ = 0;
};

}  // namespace railgrab
