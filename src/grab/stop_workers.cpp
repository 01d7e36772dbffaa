#include "grab/stop_workers.h"

namespace railgrab {

void ShowStopped(GrabHost& host, const WorkerRegistry::TaskList& tasks) {
    for (const auto& task : tasks) task->status.ShowStopped(host, task->key);
}

void StopEveryWorker(EngineState& state) {
    ShowStopped(*state.host, state.registry.StopAllWorkers());
}

}  // namespace railgrab
