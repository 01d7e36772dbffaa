#pragma once

#include "grab/engine_state.h"

namespace railgrab {

// Shows 已停止 in the rows of the stopped tasks that have not ended with an outcome.
void ShowStopped(GrabHost& host, const WorkerRegistry::TaskList& tasks);

// Stops every worker (stop button, exit, a hard-seat ticket bought) and tells their tasks'
// rows. Never waits for a worker; any thread.
void StopEveryWorker(EngineState& state);

}  // namespace railgrab
