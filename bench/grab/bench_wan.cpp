// Grab engine figures across a slow link: a link emulator (30 ms round trip) in front of the
// simulated service, warm connections (each worker keeps its own) beside fresh ones (a
// connection per request), in one run:
//   order_sequence_wan_ms, order_sequence_wan_fresh_ms
//                             PlaceOrder wall time for a three-passenger order (median of
//                             sequences)
//   order_sequence_wan_ratio  warm wall time / (requests x round trip + the service's own time
//                             from its event log)
//   reaction_wan_ms, reaction_wan_fresh_ms
//                             the service sending the answer that shows tickets -> the arrival
//                             of that worker's first order request (median of releases)

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "figures.h"
#include "grab/engine_state.h"
#include "grab/grab_launcher.h"
#include "grab/place_order.h"
#include "link_emulator.h"
#include "median.h"
#include "reaction_round.h"
#include "support/grab_scene.h"
#include "transport/warm_connection.h"

namespace {

using namespace std::chrono_literals;
using railgrab::bench::Median;
using railgrab::bench::RecordFigure;
using railgrab::testing::GrabScene;
using railgrab::testing::GrabSceneOptions;
using railgrab::testing::RouteTrain;
using Clock = std::chrono::steady_clock;

constexpr auto kRoundTrip = 30ms;
constexpr int kRuns = 5;  // per way of connecting

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The scene with the link in front of its service; clients made here go through the link.
class SlowScene {
  public:
    explicit SlowScene(GrabSceneOptions options)
        : scene_(std::move(options)),
          link_("127.0.0.1", PortOf(scene_.Sim().ServiceBase()), kRoundTrip) {
        link_.Start();
    }
    GrabScene& Scene() { return scene_; }
    std::shared_ptr<railgrab::ServiceClient> Client(int account, bool fresh) {
        return railgrab::testing::LogInClient("https://" + link_.Address(),
                                              scene_.Sim().ProviderBase(), scene_.Sim().CaFile(),
                                              account, false, 10000ms, fresh);
    }

  private:
    static int PortOf(const std::string& base) {
        return std::stoi(base.substr(base.rfind(':') + 1));
    }
    GrabScene scene_;
    railsim::LinkEmulator link_;
};

// ---- order sequence ------------------------------------------------------------------------

// The order's passengers: a family of three, one with a name outside GBK.
const std::vector<railgrab::testing::ScenePassenger> kFamily = {
    {"张三", "110101199001011234"}, {"𠮷一", "110101199202021234"}, {"李四", "110101199303031234"}};

// The scene's passengers as one order holds them, in their order.
std::vector<railgrab::OrderPassenger> FamilyOrder(const GrabScene& scene) {
    std::vector<railgrab::OrderPassenger> passengers;
    for (std::size_t i = 0; i < kFamily.size(); ++i) {
        passengers.push_back(
            railgrab::TaskContextOf(scene.Task("G1", {{"O"}}, i)).passengers.front());
    }
    return passengers;
}

void BM_OrderSequenceWan(benchmark::State& st) {
    for (auto _ : st) {
        GrabSceneOptions options;
        options.proxyCount = 0;
        options.accounts = 2 * kRuns;  // one unpaid order per account
        options.trains = {RouteTrain("G1", {{"二等座", 100}})};
        options.passengers = kFamily;
        SlowScene slow(options);
        GrabScene& scene = slow.Scene();
        std::vector<double> warmMs, freshMs, ratios;
        for (int run = 0; run < 2 * kRuns; ++run) {
            const bool fresh = run >= kRuns;
            const auto client = slow.Client(run, fresh);
            railgrab::OrderOutcome result = railgrab::OrderOutcome::kRefused;
            double wallMs = 0;
            // As a worker does it: the query that found the seat, then the order, on one
            // thread and so on its connection.
            std::thread([&] {
                railgrab::WarmConnection connection;
                const railgrab::UseWarmConnection use(connection);
                railgrab::OrderContext context = scene.SecondClassOrder(*client, "G1");
                context.passengers = FamilyOrder(scene);
                scene.Sim().ClearEvents();
                const auto t0 = Clock::now();
                result = railgrab::PlaceOrder(*client, context,
                                              {railgrab::testing::SceneDate(0), 2000ms})
                             .outcome;
                wallMs = Ms(Clock::now() - t0);
            }).join();
            const std::vector<railsim::Event> events = scene.Sim().Events();
            if (result != railgrab::OrderOutcome::kBought || events.empty()) continue;
            double serviceMs = 0;
            for (const railsim::Event& e : events) {
                serviceMs += static_cast<double>(e.answeredUs - e.timeUs) / 1000.0;
            }
            (fresh ? freshMs : warmMs).push_back(wallMs);
            if (!fresh) {
                const double floorMs =
                    static_cast<double>(events.size()) * static_cast<double>(kRoundTrip.count()) +
                    serviceMs;
                ratios.push_back(wallMs / floorMs);
            }
        }
        st.counters["warm_ms"] = Median(warmMs);
        st.counters["fresh_ms"] = Median(freshMs);
        st.counters["ratio"] = Median(ratios);
        RecordFigure("order_sequence_wan_ms", Median(warmMs));
        RecordFigure("order_sequence_wan_fresh_ms", Median(freshMs));
        RecordFigure("order_sequence_wan_ratio", Median(ratios));
    }
}
BENCHMARK(BM_OrderSequenceWan)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- reaction ------------------------------------------------------------------------------

void BM_ReactionWan(benchmark::State& st) {
    for (auto _ : st) {
        GrabSceneOptions options;
        options.proxyCount = 0;
        options.accounts = 2 * kRuns;
        options.trains = {RouteTrain("G1", {{"二等座", 0}})};
        SlowScene slow(options);
        GrabScene& scene = slow.Scene();
        std::mt19937 random(7);
        std::vector<double> warm, fresh;
        for (int round = 0; round < 2 * kRuns; ++round) {
            const bool freshRound = round >= kRuns;
            const auto reaction = railgrab::bench::ReactionAfterRelease(
                scene, slow.Client(round, freshRound),
                std::chrono::milliseconds(1300 + random() % 1000));
            if (reaction) (freshRound ? fresh : warm).push_back(*reaction);
        }
        st.counters["warm_ms"] = Median(warm);
        st.counters["fresh_ms"] = Median(fresh);
        RecordFigure("reaction_wan_ms", Median(warm));
        RecordFigure("reaction_wan_fresh_ms", Median(fresh));
    }
}
BENCHMARK(BM_ReactionWan)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
