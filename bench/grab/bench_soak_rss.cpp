// Memory over a long unattended run: one task with its direct worker and twenty proxy workers
// (21 workers) polls the simulated service, which limits and bans addresses, while faults are
// injected at random, one proxy answers garbage and, after the warm-up, another stops
// answering. Seats never come back, so the run polls throughout.
// Figure:
//   soak_rss_growth_mb_per_hour  the slope of a straight line fitted to this process's resident
//                                memory, sampled every 10 s after the warm-up (the first sixth
//                                of the run), per hour (goal <= 2)
// The simulated service runs in a child process, forked while this one is still
// single-threaded, so that the memory measured is the engine's alone. The window is one that
// keeps nothing: the program's own keeps its last 5,000 log lines (the log box test shows it).
// RAILGRAB_RSS_SOAK_SECONDS sets the run's length (1800 by default).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "grab/grab_engine.h"
#include "process_status.h"
#include "simulator_process.h"
#include "support/grab_scene.h"

namespace {

using namespace std::chrono_literals;
using railgrab::bench::RecordFigure;
using railgrab::bench::RssMb;
using Clock = std::chrono::steady_clock;

constexpr int kProxyWorkers = 20;
constexpr auto kSampleGap = 10s;
constexpr const char* kGarbageProxy = "5";
constexpr const char* kSilentProxy = "9";

int RunSeconds() {
    const char* text = std::getenv("RAILGRAB_RSS_SOAK_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 1800;
}

// The recording window without its records: a days-long run would otherwise measure the
// growth of the test's own lists of every log line, count and status shown.
class ForgetfulHost : public railgrab::testing::RecordingHost {
  public:
    void AppendLog(const std::string&) override {}
    void ShowAttemptCount(std::int64_t) override {}
    void ShowTaskStatus(std::uint64_t, const std::string&) override {}
    void ShowProxyCounts(int, int) override {}
};

// The child's faults, one a second: a random spoilt grab answer or a ban of one address, the
// silent proxy from the end of the warm-up on; and the service's event log emptied.
railgrab::bench::SimulatorProcess::EverySecond FaultDriver(int warmUpSeconds) {
    return [random = std::mt19937(5), second = 0, warmUpSeconds](railsim::Simulator& sim) mutable {
        static const std::vector<std::string> kKinds = {"latency", "stall", "reset", "truncate",
                                                        "close",   "busy",  "empty", "ban"};
        railsim::Fault fault;
        fault.kind = kKinds[random() % kKinds.size()];
        fault.milliseconds = 50 + static_cast<int>(random() % 1500);
        fault.count = 1 + static_cast<int>(random() % 5);
        if (fault.kind == "ban") {
            // The machine's own address or one proxy's (proxy n sends from 127.0.0.(10 + n)).
            const int source = static_cast<int>(random() % (kProxyWorkers + 1));
            fault.source = source == 0 ? "127.0.0.1" : "127.0.0." + std::to_string(10 + source);
            fault.milliseconds = 5000;
        }
        sim.InjectFault("/otn/leftTicket/queryZ", fault);
        sim.ClearEvents();
        if (++second == warmUpSeconds) {
            sim.SetProxyFaults({{kGarbageProxy, "garbage"}, {kSilentProxy, "silent"}});
        }
    };
}

// Least-squares slope of `values` over `hours`, in units per hour.
double Slope(const std::vector<double>& hours, const std::vector<double>& values) {
    const auto n = static_cast<double>(values.size());
    if (n < 2) return 0;
    double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        sumX += hours[i];
        sumY += values[i];
        sumXX += hours[i] * hours[i];
        sumXY += hours[i] * values[i];
    }
    const double spread = n * sumXX - sumX * sumX;
    return spread > 0 ? (n * sumXY - sumX * sumY) / spread : 0;
}

void BM_SoakRss(benchmark::State& st) {
    for (auto _ : st) {
        const int seconds = RunSeconds();
        const int warmUpSeconds = seconds / 6;
        railgrab::testing::GrabSceneOptions options;
        options.proxyCount = kProxyWorkers + 2;  // a dropped proxy has a replacement
        options.queriesPerSecondLimit = 3;
        options.banSeconds = 5;
        options.proxyFaults = {{kGarbageProxy, "garbage"}};
        options.requestTimeout = 15s;
        options.trains = {railgrab::testing::RouteTrain("G1", {{"二等座", 0}})};
        const railgrab::bench::SimulatorProcess sim(options, -1ms, FaultDriver(warmUpSeconds));
        const auto client = railgrab::testing::LogInClient(sim.serviceBase, sim.providerBase,
                                                           sim.caFile, 0, true, 15s);
        auto host = std::make_shared<ForgetfulHost>();
        host->SetProxy(true, std::to_string(kProxyWorkers));
        railgrab::GrabEngine engine(client, host);
        engine.StartGrabbing(railgrab::testing::KeyedTasks({railgrab::testing::SceneTask(
            options.passengers[0], "G1", {{"O"}}, railgrab::testing::SceneDate(3))}));

        const auto start = Clock::now();
        const auto warmedUp = start + std::chrono::seconds(warmUpSeconds);
        const auto end = start + std::chrono::seconds(seconds);
        std::vector<double> hours;
        std::vector<double> rss;
        for (auto next = warmedUp; next <= end; next += kSampleGap) {
            std::this_thread::sleep_until(next);
            hours.push_back(std::chrono::duration<double>(next - start).count() / 3600.0);
            rss.push_back(RssMb());
        }
        const double growth = Slope(hours, rss);
        // The curve itself, a sample a minute: a steady climb and a warm-up that levels off
        // look alike in two numbers.
        std::printf("resident MB after the warm-up, a sample a minute:");
        for (std::size_t i = 0; i < rss.size(); i += 6) std::printf(" %.1f", rss[i]);
        std::printf("\n");
        const std::int64_t queries = engine.AttemptCount();
        engine.StopAllWorkers();
        railgrab::testing::WaitUntil([&] { return engine.RunningWorkers() == 0; }, 60s);
        st.counters["warm_rss_mb"] = rss.front();
        st.counters["end_rss_mb"] = rss.back();
        st.counters["queries"] = static_cast<double>(queries);
        RecordFigure("soak_rss_growth_mb_per_hour", growth);
    }
}
BENCHMARK(BM_SoakRss)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
