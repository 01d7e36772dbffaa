/*
 * Plays one sold-out-to-bought round in the scene, then takes its figure from the times in the
 * simulator's event log rather than from a clock of its own.
 */
#include "reaction_round.h"

#include <algorithm>
#include <string>
#include <thread>
#include <utility>

#include "grab/engine_state.h"
#include "grab/grab_launcher.h"
#include "grab/grab_timings.h"

namespace railgrab::bench {

using namespace std::chrono_literals;

std::optional<double> ReactionAfterRelease(testing::GrabScene& scene,
                                           std::shared_ptr<ServiceClient> client,
                                           std::chrono::milliseconds release) {
    // Sold out before any worker starts, so that the first queries cannot find seats left from an
    // earlier round.
    scene.SetSeats("G1", "二等座", 0);
    auto host = std::make_shared<testing::RecordingHost>();
    const auto state = std::make_shared<EngineState>(std::move(client), host, GrabTimings{});
    // Drops earlier rounds' events, which the searches below would otherwise match first.
    scene.Sim().ClearEvents();
    StartGrabbing(state, state->registry.Generation(),
                  testing::KeyedTasks({scene.Task("G1", {{"O"}})}));
    std::this_thread::sleep_for(release);
    scene.SetSeats("G1", "二等座", 5);
    const bool ordered = host->WaitForLines("购票成功!", 1, 30s);
    state->registry.StopAllWorkers();
    testing::WaitUntil([&] { return state->runningWorkers.load() == 0; });
    if (!ordered) return std::nullopt;
    const auto events = scene.Sim().Events();
    const auto shown = std::find_if(events.begin(), events.end(), [](const auto& e) {
        return e.path == "/otn/leftTicket/queryZ" && e.outcome == "showed tickets";
    });
    if (shown == events.end()) return std::nullopt;
    // The search starts at the answer that showed tickets, so an order request logged before it is
    // not taken. Answered at 2000000 us and ordered at 2031500 us gives 31.5 ms.
    const auto order = std::find_if(shown, events.end(),
                                    [](const auto& e) { return e.path == "/otn/login/checkUser"; });
    if (order == events.end()) return std::nullopt;
    return static_cast<double>(order->timeUs - shown->answeredUs) / 1000.0;
}

}  // namespace railgrab::bench
