// Memory over a long unattended run: one task with its direct worker and twenty proxy workers
// (21 workers) polls the simulated service, which limits and bans addresses, while faults are
// injected at random, one proxy answers garbage and another stops answering. Seats never come
// back, so the run polls throughout.
// Figure:
//   soak_rss_growth_mb_per_hour  resident memory at the end less that after the first sixth
//                                of the run (the warm-up), per hour (goal <= 2)
// RAILGRAB_RSS_SOAK_SECONDS sets the run's length (1800 by default).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "grab/grab_engine.h"
#include "support/grab_scene.h"

namespace {

using namespace std::chrono_literals;
using railgrab::bench::RecordFigure;

int RunSeconds() {
    const char* text = std::getenv("RAILGRAB_RSS_SOAK_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 1800;
}

double RssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void InjectRandomFault(railsim::Simulator& sim, std::mt19937& random) {
    static const std::vector<std::string> kKinds = {"latency", "stall", "reset", "truncate",
                                                    "close",   "busy",  "empty", "ban"};
    railsim::Fault fault;
    fault.kind = kKinds[random() % kKinds.size()];
    fault.milliseconds = 50 + static_cast<int>(random() % 1500);
    fault.count = 1 + static_cast<int>(random() % 5);
    if (fault.kind == "ban") {
        const int source = static_cast<int>(random() % 21);
        fault.source = source == 0 ? "127.0.0.1" : "127.0.0." + std::to_string(10 + source);
        fault.milliseconds = 5000;
    }
    sim.InjectFault("/otn/leftTicket/queryZ", fault);
}

void BM_SoakRss(benchmark::State& st) {
    for (auto _ : st) {
        railgrab::testing::GrabSceneOptions options;
        options.proxyCount = 22;  // two more than workers: a dropped proxy has a replacement
        options.queriesPerSecondLimit = 3;
        options.banSeconds = 5;
        options.proxyFaults = {{"5", "garbage"}};
        options.requestTimeout = 15s;
        options.trains = {railgrab::testing::SceneTrain("G1", {{"二等座", 0}})};
        railgrab::testing::GrabScene scene(options);
        auto host = std::make_shared<railgrab::testing::RecordingHost>();
        host->SetRows({scene.TaskRow("G1", "二等座| ,")});
        host->SetProxy(true, "20");
        railgrab::GrabEngine engine(scene.Client(), host);
        engine.StartGrabbing();

        const int seconds = RunSeconds();
        const auto start = std::chrono::steady_clock::now();
        const auto warmedUp = start + std::chrono::seconds(seconds) / 6;
        const auto end = start + std::chrono::seconds(seconds);
        std::mt19937 random(5);
        double warmRss = 0;
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(1s);
            InjectRandomFault(scene.Sim(), random);
            // The event log is the simulator's, not the engine's: kept small.
            scene.Sim().ClearEvents();
            if (warmRss == 0 && std::chrono::steady_clock::now() >= warmedUp) {
                scene.Sim().SetProxyFaults({{"5", "garbage"}, {"9", "silent"}});
                warmRss = RssMb();
            }
        }
        const double endRss = RssMb();
        engine.StopAllWorkers();
        scene.Sim().ClearFaults();
        railgrab::testing::WaitUntil([&] { return engine.RunningWorkers() == 0; }, 60s);
        const double hours = std::chrono::duration<double>(end - warmedUp).count() / 3600.0;
        const double growth = hours > 0 ? (endRss - warmRss) / hours : 0;
        st.counters["warm_rss_mb"] = warmRss;
        st.counters["end_rss_mb"] = endRss;
        RecordFigure("soak_rss_growth_mb_per_hour", growth);
    }
}
BENCHMARK(BM_SoakRss)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
