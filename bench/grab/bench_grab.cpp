// Grab engine figures against the simulated service (real TLS, real proxies):
//   reaction_ms           seat shown -> that worker's first order request (median of releases)
//   handshake_ms          the simulator's fresh-connection TCP + TLS handshake (median)
//   order_sequence_ratio  PlaceOrder wall time / (requests x (latency + handshake))
//   workers310_rss_mb, workers310_cpu_share, workers310_fresh_cpu_share, stop_all_threads_ms
//                         310 workers polling at the real pace through a link emulator (30 ms
//                         round trip), on warm connections and then on fresh ones, with the
//                         simulator on a core of its own and the engine on the others; the
//                         stop figure (warm) runs until every thread has returned, requests
//                         already on the wire included
//   workers310_one_core_cpu_share
//                         the warm run again with the engine on one core beside the
//                         simulator's, as on a machine of two cores: how much of the CPU share
//                         comes from waking threads spread over many cores
//   workers310_shared_cores_cpu_share
//                         the warm run again with the simulator free to run on every core
//   stop_all_ms           310 registered workers in their pause: StopAllWorkers until the last
//                         of them is awake and out of it
//
// The 310-worker figures are measured first, with the simulator in a child process forked
// while this process is still single-threaded, so that RSS and CPU are the engine's alone.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "grab/engine_state.h"
#include "grab/grab_engine.h"
#include "grab/grab_launcher.h"
#include "grab/place_order.h"
#include "grab/stop_aware_sleep.h"
#include "grab/worker_registry.h"
#include "median.h"
#include "process_status.h"
#include "reaction_round.h"
#include "simulator_process.h"
#include "support/grab_scene.h"

namespace {

using namespace std::chrono_literals;
using railgrab::bench::Median;
using railgrab::bench::PeakRssMb;
using railgrab::bench::RecordFigure;
using railgrab::bench::ThreadCount;
using railgrab::testing::GrabScene;
using railgrab::testing::GrabSceneOptions;
using railgrab::testing::RecordingHost;
using railgrab::testing::RouteTrain;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// TCP connect plus TLS handshake of a fresh connection to the service, in ms (median).
double HandshakeMs(const std::string& serviceBase, const std::string& caFile, int samples) {
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                       &curl_easy_cleanup);
        const std::string url = serviceBase + "/otn/login/init";
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_CONNECT_ONLY, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_FRESH_CONNECT, 1L);
        if (curl_easy_perform(curl.get()) != CURLE_OK) continue;
        curl_off_t appConnectUs = 0;
        curl_easy_getinfo(curl.get(), CURLINFO_APPCONNECT_TIME_T, &appConnectUs);
        times.push_back(static_cast<double>(appConnectUs) / 1000.0);
    }
    return Median(times);
}

// ---- 310 workers ------------------------------------------------------------------------

constexpr int kTasks = 10;
constexpr int kProxyWorkers = 30;
constexpr auto kWorkersRoundTrip = 30ms;  // the link between the workers and the service

// The train of the 310-worker run's task `task`: G201 onwards. Written out with a format
// rather than "G" + text, which GCC 12 misreads as an overlapping copy in a Release build.
std::string WorkersTrain(int task) {
    char code[16];
    std::snprintf(code, sizeof code, "G%d", 201 + task);
    return code;
}

GrabSceneOptions WorkersScene() {
    GrabSceneOptions options;
    options.proxyCount = kProxyWorkers;
    for (int task = 0; task < kTasks; ++task) {
        options.trains.push_back(RouteTrain(WorkersTrain(task), {{"二等座", 0}}));
    }
    return options;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// 310 workers of one engine, through the link at the program's pace, for 10 s past their
// start-up burst: CPU share of this process and queries a second. Stops them afterwards and
// times the stop.
struct WorkersRun {
    double cpuShare = 0;
    double queriesPerSecond = 0;
    double stopMs = 0;
};

std::optional<WorkersRun> RunWorkers(const railgrab::bench::SimulatorProcess& sim,
                                     const GrabSceneOptions& options, bool fresh) {
    const auto client = railgrab::testing::LogInClient(sim.serviceBase, sim.providerBase,
                                                       sim.caFile, 0, true, 30000ms, fresh);
    auto host = std::make_shared<RecordingHost>();
    std::vector<railgrab::TripTask> tasks;
    const std::string date = railgrab::testing::SceneDate(3);
    for (int task = 0; task < kTasks; ++task) {
        tasks.push_back(
            railgrab::testing::SceneTask(options.passengers[0], WorkersTrain(task), {{"O"}}, date));
    }
    host->SetProxy(true, std::to_string(kProxyWorkers));
    railgrab::GrabEngine engine(client, host);  // the program's pauses
    engine.StartGrabbing(railgrab::testing::KeyedTasks(std::move(tasks)));
    if (!railgrab::testing::WaitUntil(
            [&] { return engine.RunningWorkers() == kTasks * (1 + kProxyWorkers); }, 30s)) {
        return std::nullopt;
    }
    std::this_thread::sleep_for(3s);  // past the start-up burst
    WorkersRun run;
    const double cpu0 = CpuSeconds();
    const auto wall0 = Clock::now();
    const std::int64_t attempts0 = engine.AttemptCount();
    std::this_thread::sleep_for(10s);
    run.cpuShare =
        (CpuSeconds() - cpu0) / std::chrono::duration<double>(Clock::now() - wall0).count();
    run.queriesPerSecond = static_cast<double>(engine.AttemptCount() - attempts0) / 10.0;

    const auto stop0 = Clock::now();
    engine.StopAllWorkers();
    while (engine.RunningWorkers() > 0 && Clock::now() - stop0 < 60s) {
        std::this_thread::sleep_for(100us);
    }
    run.stopMs = Ms(Clock::now() - stop0);
    return run;
}

void BM_Workers310(benchmark::State& st) {
    for (auto _ : st) {
        const GrabSceneOptions options = WorkersScene();
        if (ThreadCount() != 1) {
            st.SkipWithError("needs to run first, while the process is single-threaded");
            return;
        }
        // The link emulator runs in the simulator's process: its CPU is not the engine's. Both
        // simulators are forked now, while this process has a single thread.
        using railgrab::bench::SimulatorProcess;
        const SimulatorProcess sim(options, kWorkersRoundTrip);
        const SimulatorProcess sharedSim(options, kWorkersRoundTrip, {},
                                         SimulatorProcess::Cores::SharedWithTheEngine);
        using railgrab::bench::OffTheSimulatorsCore;
        std::optional<WorkersRun> warm;
        std::optional<WorkersRun> fresh;
        std::optional<WorkersRun> oneCore;
        {
            const OffTheSimulatorsCore engineCores;
            warm = RunWorkers(sim, options, false);
            fresh = RunWorkers(sim, options, true);
        }
        {
            const OffTheSimulatorsCore engineCore(OffTheSimulatorsCore::Engine::OnOneCore);
            oneCore = RunWorkers(sim, options, false);
        }
        const std::optional<WorkersRun> shared = RunWorkers(sharedSim, options, false);
        if (!warm || !fresh || !oneCore || !shared) {
            st.SkipWithError("the workers did not all start");
            return;
        }
        st.counters["rss_mb"] = PeakRssMb();
        st.counters["cpu_share"] = warm->cpuShare;
        st.counters["fresh_cpu_share"] = fresh->cpuShare;
        st.counters["one_core_cpu_share"] = oneCore->cpuShare;
        st.counters["shared_cores_cpu_share"] = shared->cpuShare;
        st.counters["stop_all_threads_ms"] = warm->stopMs;
        st.counters["queries_per_s"] = warm->queriesPerSecond;
        st.counters["fresh_queries_per_s"] = fresh->queriesPerSecond;
        RecordFigure("workers310_rss_mb", PeakRssMb());
        RecordFigure("workers310_cpu_share", warm->cpuShare);
        RecordFigure("workers310_fresh_cpu_share", fresh->cpuShare);
        RecordFigure("workers310_one_core_cpu_share", oneCore->cpuShare);
        RecordFigure("workers310_shared_cores_cpu_share", shared->cpuShare);
        RecordFigure("stop_all_threads_ms", warm->stopMs);
    }
}
BENCHMARK(BM_Workers310)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- a stop reaching sleeping workers -----------------------------------------------------

// 310 workers registered as the launcher registers them, each in the pause that follows a
// query cycle; a stop must wake every one of them. Median over rounds of the time from
// StopAllWorkers until the last pause has returned.
void BM_StopReachesSleepers(benchmark::State& st) {
    constexpr int kWorkers = kTasks * (1 + kProxyWorkers);
    constexpr int kRounds = 9;
    for (auto _ : st) {
        std::vector<double> times;
        for (int round = 0; round < kRounds; ++round) {
            railgrab::WorkerRegistry registry;
            const std::uint64_t generation = registry.Generation();
            std::atomic<int> sleeping{0};
            std::atomic<int> awake{0};
            std::vector<std::thread> threads;
            for (int i = 0; i < kWorkers; ++i) {
                auto worker = std::make_shared<railgrab::Worker>();
                worker->id = i + 1;
                worker->useProxy = i >= kTasks;
                registry.RegisterWorker(worker, generation);
                threads.emplace_back([worker, &sleeping, &awake] {
                    ++sleeping;
                    railgrab::PauseUnlessStopped(worker->stop.get_token(), 60s);
                    ++awake;
                });
            }
            railgrab::testing::WaitUntil([&] { return sleeping.load() == kWorkers; });
            std::this_thread::sleep_for(50ms);  // every thread inside its wait
            const auto stop0 = Clock::now();
            registry.StopAllWorkers();
            while (awake.load() < kWorkers) std::this_thread::yield();
            times.push_back(Ms(Clock::now() - stop0));
            for (auto& thread : threads) thread.join();
        }
        const double stopMs = Median(times);
        st.counters["stop_all_ms"] = stopMs;
        RecordFigure("stop_all_ms", stopMs);
    }
}
BENCHMARK(BM_StopReachesSleepers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- reaction -----------------------------------------------------------------------------

constexpr int kReleases = 9;

void BM_Reaction(benchmark::State& st) {
    for (auto _ : st) {
        GrabSceneOptions options;
        options.accounts = kReleases;  // one unpaid order per account and release
        options.trains = {RouteTrain("G1", {{"二等座", 0}})};
        GrabScene scene(options);
        const double handshake = HandshakeMs(scene.Sim().ServiceBase(), scene.Sim().CaFile(), 21);
        std::mt19937 random(7);
        std::vector<double> reactions;
        for (int round = 0; round < kReleases; ++round) {
            const auto reaction = railgrab::bench::ReactionAfterRelease(
                scene, scene.LoggedInClient(round),
                std::chrono::milliseconds(300 + random() % 1000));
            if (reaction) reactions.push_back(*reaction);
        }
        const double reaction = Median(reactions);
        st.counters["reaction_ms"] = reaction;
        st.counters["handshake_ms"] = handshake;
        st.counters["releases"] = static_cast<double>(reactions.size());
        RecordFigure("reaction_ms", reaction);
        RecordFigure("handshake_ms", handshake);
    }
}
BENCHMARK(BM_Reaction)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- order sequence ------------------------------------------------------------------------

constexpr int kLatencyMs = 20;
constexpr int kSequences = 5;

void BM_OrderSequence(benchmark::State& st) {
    for (auto _ : st) {
        GrabSceneOptions options;
        options.accounts = kSequences;
        options.trains = {RouteTrain("G1", {{"二等座", 100}})};
        GrabScene scene(options);
        const double handshake = HandshakeMs(scene.Sim().ServiceBase(), scene.Sim().CaFile(), 21);
        std::vector<double> ratios;
        for (int run = 0; run < kSequences; ++run) {
            const auto client = scene.LoggedInClient(run);
            railgrab::OrderContext context = scene.SecondClassOrder(*client, "G1");
            scene.Sim().InjectFault("*", {"latency", kLatencyMs, "", -1});
            scene.Sim().ClearEvents();
            const auto t0 = Clock::now();
            const railgrab::OrderOutcome result =
                railgrab::PlaceOrder(*client, context, {railgrab::testing::SceneDate(0), 2000ms})
                    .outcome;
            const double wallMs = Ms(Clock::now() - t0);
            scene.Sim().ClearFaults();
            const std::size_t requests = scene.Sim().Events().size();
            if (result != railgrab::OrderOutcome::kBought || requests == 0) continue;
            ratios.push_back(wallMs / (static_cast<double>(requests) * (kLatencyMs + handshake)));
        }
        const double ratio = Median(ratios);
        st.counters["order_sequence_ratio"] = ratio;
        st.counters["handshake_ms"] = handshake;
        RecordFigure("order_sequence_ratio", ratio);
    }
}
BENCHMARK(BM_OrderSequence)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
