// A trip of three trains on three dates, polled by 31 workers (one direct, thirty through
// proxies) against the simulated service with real TLS and real proxies. Each round starts the
// trip with every class sold out, releases seats on the last date's last train at a random
// moment (spread evenly over the gap between two polls of the date) and lets it buy:
//   trip_detect_delay_ms     from the release to the first order request after it, median
//                            over the rounds
//   trip_detect_delay_floor_ms  d·period/(2n): half the gap between two polls of one date when
//                            the n workers' queries fall evenly over the d dates, the period
//                            being a worker's measured cycle (query and pause)
//   trip_detect_delay_ratio  the delay over that floor (goal <= 1.5)

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "grab/engine_state.h"
#include "grab/grab_launcher.h"
#include "median.h"
#include "query_events.h"
#include "support/grab_scene.h"

namespace {

using namespace std::chrono_literals;
using railgrab::bench::CycleMs;
using railgrab::bench::FirstAfter;
using railgrab::bench::Median;
using railgrab::bench::RecordFigure;
using railgrab::testing::GrabScene;
using railgrab::testing::GrabSceneOptions;
using railgrab::testing::RecordingHost;
using railgrab::testing::RouteTrain;

constexpr int kProxyWorkers = 30;
constexpr int kWorkers = 1 + kProxyWorkers;
constexpr int kRounds = 12;
const std::vector<std::string> kTrains = {"G1", "G3", "G5"};

struct Round {
    double releaseToOrderMs = -1;  // -1: the round did not buy
    std::vector<railsim::Event> events;
};

// One round: the trip starts with everything sold out; once every worker is in its rhythm,
// seats appear on the last date's last train `phase` later, and the round ends when the trip
// has bought.
Round ReleaseRound(GrabScene& scene, const std::shared_ptr<railgrab::ServiceClient>& client,
                   const railgrab::TripTask& trip, std::chrono::microseconds phase) {
    railsim::Simulator& sim = scene.Sim();
    sim.SetSeats(kTrains.back(), trip.travelDates.back(), "二等座", 0);
    auto host = std::make_shared<RecordingHost>();
    host->SetProxy(true, std::to_string(kProxyWorkers));
    const auto state =
        std::make_shared<railgrab::EngineState>(client, host, railgrab::GrabTimings{});
    sim.ClearEvents();
    railgrab::StartGrabbing(state, state->registry.Generation(),
                            railgrab::testing::KeyedTasks({trip}));
    railgrab::testing::WaitUntil([&] { return state->runningWorkers.load() == kWorkers; });
    std::this_thread::sleep_for(3s + phase);  // every worker past its first queries
    sim.SetSeats(kTrains.back(), trip.travelDates.back(), "二等座", 5);
    const bool bought = host->WaitForLines("购票成功!", 1, 60s);
    state->registry.StopAllWorkers();
    railgrab::testing::WaitUntil([&] { return state->runningWorkers.load() == 0; }, 60s);

    Round round;
    round.events = sim.Events();
    if (!bought) return round;
    for (const railsim::Event& release : round.events) {
        if (release.path != "/seats") continue;
        const std::int64_t orderUs =
            FirstAfter(round.events, "/otn/login/checkUser", release.timeUs);
        if (orderUs >= 0) round.releaseToOrderMs = (orderUs - release.timeUs) / 1e3;
    }
    return round;
}

void BM_TripDetectDelay(benchmark::State& st) {
    for (auto _ : st) {
        GrabSceneOptions options;
        options.proxyCount = kProxyWorkers;
        for (const std::string& code : kTrains) {
            options.trains.push_back(RouteTrain(code, {{"二等座", 0}}));
        }
        // One account buys every round's trip.
        options.oneOpenOrderPerAccount = false;
        options.requestTimeout = 30000ms;
        GrabScene scene(options);
        railgrab::TripTask trip = scene.Task(kTrains.front(), {{"O"}});
        trip.trainCodes = kTrains;
        trip.travelDates = {railgrab::testing::SceneDate(3), railgrab::testing::SceneDate(4),
                            railgrab::testing::SceneDate(5)};

        // The releases fall at random moments, one in each of kRounds equal slices of the gap
        // between two polls of a date: an even sample of where in that gap a release can fall,
        // which a handful of rounds drawn anywhere would give only by luck.
        const double gapMs = static_cast<double>(trip.travelDates.size()) *
                             static_cast<double>(railgrab::GrabTimings{}.cyclePause.count()) /
                             kWorkers;
        std::mt19937 random(20261215);
        std::uniform_real_distribution<double> withinSlice(0, 1);
        std::vector<double> delays;
        std::vector<double> cycles;
        for (int r = 0; r < kRounds; ++r) {
            const auto phase = std::chrono::microseconds(
                static_cast<std::int64_t>(1000 * gapMs * (r + withinSlice(random)) / kRounds));
            const Round round = ReleaseRound(scene, scene.Client(), trip, phase);
            if (round.releaseToOrderMs >= 0) delays.push_back(round.releaseToOrderMs);
            cycles.push_back(CycleMs(round.events));
        }
        if (delays.empty()) {
            st.SkipWithError("no round bought");
            return;
        }
        const double delay = Median(delays);
        const double cycleMs = Median(cycles);
        const double floor =
            static_cast<double>(trip.travelDates.size()) * cycleMs / (2.0 * kWorkers);
        st.counters["trip_detect_delay_ms"] = delay;
        st.counters["cycle_ms"] = cycleMs;
        st.counters["rounds_bought"] = static_cast<double>(delays.size());
        RecordFigure("trip_detect_delay_ms", delay);
        RecordFigure("trip_detect_delay_floor_ms", floor);
        RecordFigure("trip_detect_delay_ratio", floor > 0 ? delay / floor : 0);
    }
}
BENCHMARK(BM_TripDetectDelay)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
