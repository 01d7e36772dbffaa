#pragma once

#include <cstdint>

#include "grab/engine_state.h"
#include "grab/worker_registry.h"

namespace railgrab {

// Tells the user that the service no longer knows the login `login` (ServiceClient::Logins as
// read before the request that found out): the log line and the host's report, once per
// login however many workers and checks run into it. Any thread.
void ReportExpiredLogin(EngineState& state, std::uint64_t login);

// The keep-alive check of a worker's cycle: when `worker` queries directly and the engine's
// heartbeat is due, sends checkUser on the worker's own (direct) connection, so that a long
// wait for tickets does not leave the session idle until the service forgets it. A lapse it
// finds is told as ReportExpiredLogin tells it. Otherwise returns at once, without a request.
void KeepSessionAlive(EngineState& state, const Worker& worker);

}  // namespace railgrab
