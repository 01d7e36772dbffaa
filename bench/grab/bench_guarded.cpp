// The grab engine against a guarded service: the simulated service bans any address above two
// queries a second for ten seconds, and twenty proxy workers poll beside the direct worker.
// Figures:
//   ban_detect_delay_ratio  time from a release of seats to the first order request, median
//                           over rounds, divided by the same with no limit (goal <= 1.5)
//   direct_bans             bans of the machine's own address during the guarded rounds
//                           (goal 0)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "grab/engine_state.h"
#include "grab/grab_launcher.h"
#include "median.h"
#include "support/grab_scene.h"

namespace {

using namespace std::chrono_literals;
using railgrab::bench::Median;
using railgrab::bench::RecordFigure;
using railgrab::testing::GrabScene;
using railgrab::testing::GrabSceneOptions;
using railgrab::testing::RecordingHost;
using railgrab::testing::RouteTrain;

constexpr int kRounds = 5;
constexpr int kProxies = 20;
constexpr const char* kDirect = "127.0.0.1";

std::int64_t MicrosNow() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Round {
    std::optional<double> releaseToOrderMs;
    int directBans = 0;  // runs of limited answers to the machine's own address
};

// One task with its direct worker and twenty proxy workers polls G1 until seats come back
// after `release`, then orders. The time runs from the release to the first order request
// (the order sequence's user check), both on the service's monotonic clock.
Round ReleaseRound(GrabScene& scene, int account, std::chrono::milliseconds release) {
    scene.SetSeats("G1", "二等座", 0);
    auto host = std::make_shared<RecordingHost>();
    host->SetProxy(true, std::to_string(kProxies));
    const auto state = std::make_shared<railgrab::EngineState>(scene.LoggedInClient(account), host,
                                                               railgrab::GrabTimings{});
    scene.Sim().ClearEvents();
    railgrab::StartGrabbing(state, state->registry.Generation(),
                            railgrab::testing::KeyedTasks({scene.Task("G1", {{"O"}})}));
    std::this_thread::sleep_for(release);
    const std::int64_t releasedUs = MicrosNow();
    scene.SetSeats("G1", "二等座", 5);
    const bool ordered = host->WaitForLines("购票成功!", 1, 60s);
    state->registry.StopAllWorkers();
    railgrab::testing::WaitUntil([&] { return state->runningWorkers.load() == 0; });

    Round round;
    const std::vector<railsim::Event> events = scene.Sim().Events();
    bool limited = false;
    for (const railsim::Event& event : events) {
        if (event.path != "/otn/leftTicket/queryZ" || event.source != kDirect) continue;
        const bool now = event.outcome.rfind("limited", 0) == 0;
        round.directBans += now && !limited;
        limited = now;
    }
    if (!ordered) return round;
    const auto order = std::find_if(events.begin(), events.end(), [&](const auto& e) {
        return e.path == "/otn/login/checkUser" && e.timeUs >= releasedUs;
    });
    if (order != events.end()) {
        round.releaseToOrderMs = static_cast<double>(order->timeUs - releasedUs) / 1000.0;
    }
    return round;
}

struct Rounds {
    double medianMs = 0;
    int directBans = 0;
};

Rounds MeasureRounds(bool guarded) {
    GrabSceneOptions options;
    options.proxyCount = kProxies;
    options.accounts = kRounds;  // one order per account and round
    options.trains = {RouteTrain("G1", {{"二等座", 0}})};
    if (guarded) {
        options.queriesPerSecondLimit = 2;
        options.banSeconds = 10;
    }
    GrabScene scene(options);
    std::mt19937 random(11);
    std::vector<double> times;
    Rounds rounds;
    for (int account = 0; account < kRounds; ++account) {
        const Round round =
            ReleaseRound(scene, account, std::chrono::milliseconds(2000 + random() % 2000));
        if (round.releaseToOrderMs) times.push_back(*round.releaseToOrderMs);
        rounds.directBans += round.directBans;
    }
    rounds.medianMs = Median(times);
    return rounds;
}

void BM_BanDetectDelay(benchmark::State& st) {
    for (auto _ : st) {
        const Rounds open = MeasureRounds(false);
        const Rounds guarded = MeasureRounds(true);
        const double ratio = open.medianMs > 0 ? guarded.medianMs / open.medianMs : 0;
        st.counters["open_ms"] = open.medianMs;
        st.counters["guarded_ms"] = guarded.medianMs;
        RecordFigure("ban_detect_delay_ratio", ratio);
        RecordFigure("direct_bans", guarded.directBans);
    }
}
BENCHMARK(BM_BanDetectDelay)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
