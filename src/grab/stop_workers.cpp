#include "grab/stop_workers.h"

namespace railgrab {

void ShowStopped(GrabHost& host, const WorkerRegistry::TaskList& tasks) {
    for (const auto& task : tasks) task->status.ShowStopped(host, task->key);
}

void StopEveryWorker(EngineState& state) {
    WorkerRegistry::TaskList stopped;
    {
        const std::lock_guard lock(state.launchMutex);
        state.launchStop.request_stop();
        state.launchStop = std::stop_source();
        stopped = state.registry.StopAllWorkers();
    }
    ShowStopped(*state.host, stopped);
}

LaunchTicket TakeLaunchTicket(EngineState& state) {
    const std::lock_guard lock(state.launchMutex);
    return {state.registry.Generation(), state.launchStop.get_token()};
}

}  // namespace railgrab
