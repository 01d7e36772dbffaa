#include "grab/grab_engine.h"

#include <system_error>
#include <thread>

#include "grab/engine_state.h"
#include "grab/grab_launcher.h"

namespace railgrab {

namespace {

// Shares an object the caller keeps alive itself (the reference constructor).
template <typename T>
std::shared_ptr<T> Unowned(T& object) {
    return std::shared_ptr<T>(std::shared_ptr<T>(), &object);
}

}  // namespace

struct GrabEngine::State : EngineState {
    using EngineState::EngineState;
};

GrabEngine::GrabEngine(ServiceClient& client, GrabHost& host)
    : GrabEngine(Unowned(client), Unowned(host)) {}

GrabEngine::GrabEngine(std::shared_ptr<ServiceClient> client, std::shared_ptr<GrabHost> host,
                       GrabTimings timings)
    : state_(std::make_shared<State>(std::move(client), std::move(host), timings)) {}

// Workers are never waited for: one may sit in a request for up to the transport time-outs.
// They hold the state and end at their next stop point.
GrabEngine::~GrabEngine() {
    StopAllWorkers();
}

void GrabEngine::StartGrabbing() {
    const std::shared_ptr<EngineState> state = state_;
    try {
        std::thread([state] { railgrab::StartGrabbing(state); }).detach();
    } catch (const std::system_error&) {
        // No launcher thread: nothing started, the user may press start again.
    }
}

void GrabEngine::StopAllWorkers() {
    state_->registry.StopAllWorkers();
}

std::int64_t GrabEngine::AttemptCount() const {
    return state_->attempts.Value();
}

int GrabEngine::RunningWorkers() const {
    return state_->runningWorkers.load();
}

}  // namespace railgrab
