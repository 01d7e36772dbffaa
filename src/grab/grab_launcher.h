#pragma once

#include <memory>
#include <vector>

#include "grab/engine_state.h"
#include "grab/worker_registry.h"

namespace railgrab {

// Starts one worker thread running RunGrabLoop with its own copy of the three values and
// returns the worker, or nothing when no thread could be started. The thread is detached and
// holds the state, so it may outlive the engine and the window.
std::shared_ptr<Worker> StartWorker(const std::shared_ptr<EngineState>& state, int rowIndex,
                                    bool useProxy, int proxyIndex);

// A worker record with the next id, not yet started.
std::shared_ptr<Worker> NewWorker(EngineState& state, int rowIndex, bool useProxy, int proxyIndex);
// Starts the worker's detached thread; false when the platform gives no thread.
bool StartWorkerThread(const std::shared_ptr<EngineState>& state,
                       const std::shared_ptr<Worker>& worker);

// The launcher: per grab-list row one direct worker and, when proxy grabbing is on, one proxy
// worker per pool address in use; registers each; stops launching at the first refused
// registration (before starting that worker's thread); writes the launch log line. Runs on
// the calling thread and returns the workers whose threads it started.
std::vector<std::shared_ptr<Worker>> StartGrabbing(const std::shared_ptr<EngineState>& state);

}  // namespace railgrab
