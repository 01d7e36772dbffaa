#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "grab/engine_state.h"
#include "grab/query_spread.h"
#include "grab/trip_task.h"
#include "grab/worker_registry.h"

namespace railgrab {

// A worker record with the next id for `task`, not yet started.
std::shared_ptr<Worker> NewWorker(EngineState& state, std::shared_ptr<GrabTask> task, bool useProxy,
                                  int proxyIndex);
// Starts the worker's detached thread; false when the platform gives no thread.
bool StartWorkerThread(const std::shared_ptr<EngineState>& state,
                       const std::shared_ptr<Worker>& worker);

// The launcher: makes one task object per entry of `tasks` (in their order); per task one
// direct worker and, when proxy grabbing is on, one proxy worker per pool address in use;
// registers each; stops launching at the first refused registration (before starting that
// worker's thread); writes the launch log line. `generation` is the registry's stop
// generation noted when the user asked for the launch. The n workers of a task make their
// first queries k/n of a cycle pause apart (k from 0, the direct worker first): from now, or,
// with `aim`, so that worker 0's reaches the service at the aimed moment, every worker
// warming its connection up until then. Runs on the calling thread and returns the workers
// whose threads it started.
std::vector<std::shared_ptr<Worker>> StartGrabbing(const std::shared_ptr<EngineState>& state,
                                                   std::uint64_t generation,
                                                   const std::vector<KeyedTripTask>& tasks,
                                                   const std::optional<QueryAim>& aim = {});

}  // namespace railgrab
