#include "grab/stop_workers.h"

namespace railgrab {

void ShowStopped(GrabHost& host, const WorkerRegistry::TaskList& tasks) {
    for (const auto& task : tasks) task->status.ShowStopped(host, task->key);
}

void StopEveryWorker(EngineState& state) {
    {
        const std::lock_guard lock(state.launchMutex);
        state.launchStop.request_stop();
        state.launchStop = std::stop_source();
    }
    ShowStopped(*state.host, state.registry.StopAllWorkers());
}

}  // namespace railgrab
