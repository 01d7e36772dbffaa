#pragma once

#include "grab/engine_state.h"
#include "grab/worker_registry.h"

namespace railgrab {

// The body of one grab worker: takes its task's values, then polls the trip's trains, one query
// per date in turn, until a wanted class shows tickets for every passenger, orders it (the
// trip's priority rule deciding between trains and classes), logs the outcome and returns. Returns
// early, without a log line, when the worker's stop flag is set (checked before each query and each
// order, and during the pauses, which a stop cuts short). No query goes out before the worker's
// firstQueryAt, except the usual cycles of a worker warming up while that moment is still far off.
void RunGrabLoop(EngineState& state, Worker& worker);

}  // namespace railgrab
