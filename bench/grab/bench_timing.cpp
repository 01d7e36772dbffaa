// Timing figures through a link emulator (RTT 30 ms) in front of the simulated service, with
// real TLS and real proxies, 31 workers (one direct, thirty through proxies) on one task:
//   clock_offset_error_ms     the largest gap, over three measurements, between the service
//                             clock offset that railgrab measured and the one the simulator set
//   sale_open_first_order_ms  a timed start: from the sale opening (service clock) to the arrival
//                             of the first order request; sale_open_goal_ms = RTT + period/n + 50
//   detect_delay_ms           from a seat release at a random moment to the arrival of the first
//                             query after it, median over 40 releases; detect_delay_ratio is its
//                             ratio to the floor period/(2n), the period being a worker's measured
//                             cycle (query and pause)
// Warm connections first, then the same with a fresh connection per request: the same names
// with "_fresh" before the unit.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "china_time.h"
#include "figures.h"
#include "grab/grab_engine.h"
#include "link_emulator.h"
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
constexpr auto kRoundTrip = 30ms;
constexpr int kReleases = 40;
constexpr const char* kQuery = "/otn/leftTicket/queryZ";
constexpr const char* kFirstOrderStep = "/otn/login/checkUser";

int PortOf(const std::string& base) {
    return std::stoi(base.substr(base.rfind(':') + 1));
}

struct Setup {
    std::unique_ptr<GrabScene> scene;
    std::unique_ptr<railsim::LinkEmulator> link;
    std::shared_ptr<railgrab::ServiceClient> client;  // through the link
    std::chrono::system_clock::time_point opening;    // of G3 二等座, service clock
    int offsetMs = 0;
};

Setup Start(bool fresh) {
    Setup s;
    s.offsetMs = 2345;
    // Far enough ahead for the clock measurements and a full 30 s lead of the timed start.
    s.opening = std::chrono::ceil<std::chrono::seconds>(
        std::chrono::system_clock::now() + std::chrono::milliseconds(s.offsetMs) + 55s);
    GrabSceneOptions options;
    options.proxyCount = kProxyWorkers;
    options.trains = {RouteTrain("G1", {{"二等座", 0}, {"一等座", 0}}),
                      RouteTrain("G3", {{"二等座", 0}})};
    options.clockOffsetMs = s.offsetMs;
    options.openings = {
        {"G3", railgrab::testing::SceneDate(3), "二等座", 5, railsim::ChinaDateTime(s.opening)}};
    options.requestTimeout = 30000ms;
    s.scene = std::make_unique<GrabScene>(options);
    s.link = std::make_unique<railsim::LinkEmulator>(
        "127.0.0.1", PortOf(s.scene->Sim().ServiceBase()), kRoundTrip);
    s.link->Start();
    s.client = railgrab::testing::LogInClient("https://" + s.link->Address(),
                                              s.scene->Sim().ProviderBase(),
                                              s.scene->Sim().CaFile(), 0, true, 30000ms, fresh);
    return s;
}

std::shared_ptr<RecordingHost> ProxyHost() {
    auto host = std::make_shared<RecordingHost>();
    host->SetProxy(true, std::to_string(kProxyWorkers));
    return host;
}

// The one task of a run: `train` in one seat class.
std::vector<railgrab::KeyedTripTask> TaskFor(const GrabScene& scene, const std::string& train,
                                             const std::string& classCode) {
    return railgrab::testing::KeyedTasks({scene.Task(train, {{classCode}})});
}

void StopAndWait(railgrab::GrabEngine& engine) {
    engine.StopAllWorkers();
    railgrab::testing::WaitUntil([&] { return engine.RunningWorkers() == 0; }, 60s);
}

void BM_Timing(benchmark::State& st) {
    const bool fresh = st.range(0) == 1;
    // "detect_delay" and "ms" give detect_delay_ms, or detect_delay_fresh_ms for fresh ones.
    const auto name = [&](const std::string& stem, const std::string& unit) {
        return stem + (fresh ? "_fresh_" : "_") + unit;
    };
    for (auto _ : st) {
        Setup s = Start(fresh);
        railsim::Simulator& sim = s.scene->Sim();

        // The clock, three times.
        double worstClockError = 0;
        railgrab::ClockOffset clock;
        for (int i = 0; i < 3; ++i) {
            clock = s.client->MeasureServiceClock();
            if (!clock.measured) {
                st.SkipWithError("the clock could not be measured");
                return;
            }
            worstClockError = std::max(
                worstClockError, std::abs(static_cast<double>(clock.offset.count() - s.offsetMs)));
        }

        // A timed start at G3's opening.
        sim.ClearEvents();
        double openToOrderMs = -1;
        double cycleMs = 0;
        {
            const auto host = ProxyHost();
            railgrab::GrabEngine engine(s.client, host);
            engine.StartGrabbingAt(s.opening, clock, TaskFor(*s.scene, "G3", "O"));
            if (!host->WaitForLines("购票成功!日期：", 1, 90s)) {
                st.SkipWithError("the timed start bought nothing");
                return;
            }
            StopAndWait(engine);
            const std::vector<railsim::Event> events = sim.Events();
            for (const railsim::Event& e : events) {
                if (e.path != "/seats") continue;
                const std::int64_t orderUs = FirstAfter(events, kFirstOrderStep, e.timeUs);
                if (orderUs >= 0) openToOrderMs = (orderUs - e.timeUs) / 1e3;
                break;
            }
        }

        // Releases at random moments while 31 workers poll G1 for a class that stays sold out:
        // the first query after a release is the one that would have seen it, and no order
        // ends the task or shifts the workers' rhythm between releases.
        std::vector<double> delays;
        {
            const auto host = ProxyHost();
            railgrab::GrabEngine engine(s.client, host);
            engine.StartGrabbing(TaskFor(*s.scene, "G1", "M"));
            railgrab::testing::WaitUntil([&] { return engine.RunningWorkers() == kWorkers; }, 30s);
            std::this_thread::sleep_for(3s);  // every worker past its first query
            sim.ClearEvents();
            std::mt19937 random(20261215);
            std::uniform_int_distribution<int> gapMs(400, 1600);
            for (int i = 0; i < kReleases; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(gapMs(random)));
                sim.SetSeats("G1", s.scene->TravelDate(), "二等座", i % 2);
            }
            std::this_thread::sleep_for(1500ms);  // the last release's query
            StopAndWait(engine);
            const std::vector<railsim::Event> events = sim.Events();
            cycleMs = CycleMs(events);
            for (const railsim::Event& release : events) {
                if (release.path != "/seats") continue;
                const std::int64_t queryUs = FirstAfter(events, kQuery, release.timeUs);
                if (queryUs >= 0) delays.push_back((queryUs - release.timeUs) / 1e3);
            }
        }
        const double detect = Median(delays);
        const double floor = cycleMs / (2.0 * kWorkers);
        const double rtt = static_cast<double>(kRoundTrip.count());
        const double openGoal = rtt + cycleMs / kWorkers + 50;

        st.counters["clock_offset_error_ms"] = worstClockError;
        st.counters["sale_open_first_order_ms"] = openToOrderMs;
        st.counters["detect_delay_ms"] = detect;
        st.counters["cycle_ms"] = cycleMs;
        st.counters["releases"] = static_cast<double>(delays.size());
        RecordFigure(name("clock_offset_error", "ms"), worstClockError);
        RecordFigure(name("sale_open_first_order", "ms"), openToOrderMs);
        RecordFigure(name("sale_open_goal", "ms"), openGoal);
        RecordFigure(name("detect_delay", "ms"), detect);
        RecordFigure(name("detect_delay_floor", "ms"), floor);
        RecordFigure(name("detect_delay", "ratio"), floor > 0 ? detect / floor : 0);
    }
}
BENCHMARK(BM_Timing)
    ->ArgName("fresh")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
