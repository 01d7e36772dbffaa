#include "grab/grab_engine.h"

#include <optional>
#include <system_error>
#include <thread>

#include "grab/engine_state.h"
#include "grab/grab_launcher.h"
#include "grab/stop_workers.h"
#include "grab/timed_start.h"
#include "grab/timed_start_wait.h"

namespace railgrab {

GrabEngine::GrabEngine(std::shared_ptr<ServiceClient> client, std::shared_ptr<GrabHost> host,
                       GrabTimings timings, MachineClocks clocks)
    : state_(std::make_shared<EngineState>(std::move(client), std::move(host), timings,
                                           std::move(clocks))) {}

// Workers are never waited for: one may sit in a request for up to the transport time-outs.
// They hold the state and end at their next stop point.
GrabEngine::~GrabEngine() {
    StopAllWorkers();
}

void GrabEngine::StartGrabbing(std::vector<KeyedTripTask> tasks) {
    // Noted here, on the clicking thread: a stop pressed before the launcher thread gets to run
    // must still cancel this launch.
    const std::uint64_t generation = state_->registry.Generation();
    const std::shared_ptr<EngineState> state = state_;
    try {
        std::thread([state, generation, tasks = std::move(tasks)] {
            railgrab::StartGrabbing(state, generation, tasks);
        }).detach();
    } catch (const std::system_error&) {
        // No launcher thread: nothing started, so the user gets the start button back.
        state_->host->EnableStartButton();
    }
}

void GrabEngine::StartGrabbingAt(std::chrono::system_clock::time_point opening,
                                 const ClockOffset& clock, std::vector<KeyedTripTask> tasks) {
    const LaunchTicket ticket = TakeLaunchTicket(*state_);
    const std::shared_ptr<EngineState> state = state_;
    ++state_->waitingTimedStarts;
    try {
        std::thread([state, ticket, opening, clock, tasks = std::move(tasks)] {
            const std::optional<ClockOffset> aimBy =
                WaitForLaunch(opening, clock, ticket.stop, state->clocks,
                              [&state] { return state->client->MeasureServiceClock(); });
            if (aimBy) {
                const QueryAim aim = AimAtOpening(opening, *aimBy, state->clocks.wallNow(),
                                                  state->clocks.steadyNow());
                if (!railgrab::StartGrabbing(state, ticket.generation, tasks, aim).empty()) {
                    state->host->ReportTimedStartLaunched(opening);
                }
            }
            --state->waitingTimedStarts;
        }).detach();
    } catch (const std::system_error&) {
        --state_->waitingTimedStarts;
        state_->host->EnableStartButton();
    }
}

void GrabEngine::StopAllWorkers() {
    StopEveryWorker(*state_);
}

void GrabEngine::StopTask(std::uint64_t key) {
    ShowStopped(*state_->host, state_->registry.StopTask(key));
}

bool GrabEngine::TaskRunning(std::uint64_t key) const {
    return state_->registry.TaskRunning(key);
}

std::int64_t GrabEngine::AttemptCount() const {
    return state_->attempts.Value();
}

int GrabEngine::RunningWorkers() const {
    return state_->runningWorkers.load();
}

bool GrabEngine::TimedStartWaiting() const {
    return state_->waitingTimedStarts.load() > 0;
}

}  // namespace railgrab
