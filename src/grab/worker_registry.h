#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

namespace railgrab {

// One started grab worker: its three launch values and its stop flag. The worker thread and
// the registry share it, so it lives as long as either needs it.
struct Worker {
    int id = 0;        // identifies the worker in the launch log line
    int rowIndex = 0;  // grab-list row, from 1
    bool useProxy = false;
    int proxyIndex = 0;     // proxy pool entry, from 1; 0 for a direct worker
    std::stop_source stop;  // atomic flag; requesting a stop also wakes the worker's pauses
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

    std::uint64_t Generation() const;

    // Appends the worker to its list and returns true, or returns false and appends nothing
    // when a stop has happened since `generation` was noted.
    bool RegisterWorker(const std::shared_ptr<Worker>& worker, std::uint64_t generation);

    // Sets the stop flag of every listed worker (proxy workers first), empties both lists and
    // raises the generation. Never waits for a worker; callable from any thread.
    void StopAllWorkers();

    // Sets the stop flag of every listed worker of one task (grab-list row) and leaves the
    // lists as they are: after one worker has ordered for the task, the others must not.
    void StopWorkersOfRow(int rowIndex);

    WorkerList DirectWorkers() const;
    WorkerList ProxyWorkers() const;

  private:
    mutable std::mutex mutex_;
    WorkerList direct_;
    WorkerList proxy_;
    std::uint64_t generation_ = 0;
};

}  // namespace railgrab
