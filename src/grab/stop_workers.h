#pragma once

#include <cstdint>
#include <stop_token>

#include "grab/engine_state.h"

namespace railgrab {

// Shows 已停止 in the rows of the stopped tasks that have not ended with an outcome.
void ShowStopped(GrabHost& host, const WorkerRegistry::TaskList& tasks);

// Stops every worker (stop button, exit, a hard-seat ticket bought) and tells their tasks'
// rows. Never waits for a worker; any thread.
void StopEveryWorker(EngineState& state);

// What a timed start keeps from its click: the registry's stop generation and the token of
// the stops to come, read as one pair. A stop of every worker comes either before both (the
// start goes on with the new generation) or after both (the token stops the wait), never in
// between, where it would leave a start that waits and then has every worker refused.
struct LaunchTicket {
    std::uint64_t generation = 0;
    std::stop_token stop;
};
LaunchTicket TakeLaunchTicket(EngineState& state);

}  // namespace railgrab
