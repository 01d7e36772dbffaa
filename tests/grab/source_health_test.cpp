// Pacing per source and proxy health, end to end: workers polling the simulated service over
// real TLS through real proxies, with the service's own event log and the engine's log lines
// as witnesses. Pauses are checked through the lengths the log gives (from the injected
// timings), never by the clock. Label "threaded": also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "grab/stop_workers.h"
#include "support/engine_fixture.h"

namespace railgrab {
namespace {

using namespace std::chrono_literals;
using namespace railgrab::testing;

// Pauses short enough for a test: a hold-back doubles from 200 ms to 800 ms.
GrabTimings PacedTimings(std::chrono::milliseconds refetchGap = 1h) {
    GrabTimings timings = TestTimings();
    timings.longestHoldBack = 800ms;
    timings.directQueryGap = 100ms;
    timings.proxyRefetchGap = refetchGap;
    return timings;
}

// The log lines that contain `mark`, in order.
std::vector<std::string> LinesWith(const std::vector<std::string>& log, const std::string& mark) {
    std::vector<std::string> lines;
    for (const std::string& line : log) {
        if (line.find(mark) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

std::vector<railsim::Event> QueriesFrom(const std::vector<railsim::Event>& events,
                                        const std::string& source) {
    std::vector<railsim::Event> from;
    for (const railsim::Event& event : EventsOf(events, kQuery)) {
        if (event.source == source) from.push_back(event);
    }
    return from;
}

railsim::Fault BusyFrom(const std::string& source, int count) {
    railsim::Fault fault{"busy", 0, "", count};
    fault.source = source;
    return fault;
}

class SourceHealthTest : public GrabEngineTest {
  protected:
    void StartSoldOut(GrabSceneOptions options, GrabTimings timings = PacedTimings()) {
        options.trains = {RouteTrain("G1", {{"二等座", 0}}), RouteTrain("G2", {{"二等座", 0}}),
                          RouteTrain("G3", {{"二等座", 0}})};
        Start(std::move(options), timings);
        scene_->Sim().ClearEvents();
    }
};

// Proxy 2 meets the limit six times in a row: its pause doubles from twice the cycle pause up
// to the longest hold-back, while the other proxies and the direct worker poll on at their
// pace; after a good answer, the next busy answer starts from the beginning again.
TEST_F(SourceHealthTest, HeldBackProxyDoublesItsPauseAloneUntilAGoodAnswer) {
    GrabSceneOptions options;
    options.proxyCount = 3;
    StartSoldOut(options);
    const std::string held = "127.0.0.12";
    scene_->Sim().InjectFault(kQuery, BusyFrom(held, 6));
    Launch({scene_->Task("G1", {{"O"}})}, true, "3");

    ASSERT_TRUE(host_->WaitForLines("代理2受限", 6)) << Describe(Events());
    // A good answer through proxy 2 after the six busy ones.
    ASSERT_TRUE(WaitUntil([&] { return QueriesFrom(Events(), held).size() >= 7; }));
    const std::vector<railsim::Event> events = Events();
    const std::vector<railsim::Event> heldQueries = QueriesFrom(events, held);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(heldQueries[i].outcome, "fault busy") << i;
    EXPECT_NE(heldQueries[6].outcome, "fault busy");
    const std::vector<std::string> expected = {
        "代理2受限，暂停200毫秒\r\n", "代理2受限，暂停400毫秒\r\n", "代理2受限，暂停800毫秒\r\n",
        "代理2受限，暂停800毫秒\r\n", "代理2受限，暂停800毫秒\r\n", "代理2受限，暂停800毫秒\r\n"};
    EXPECT_EQ(LinesWith(host_->Log(), "受限"), expected) << "no other source was held back";

    // The others kept their pace while proxy 2 sat out its pauses (4.2 s in all): each queried
    // more often than proxy 2 between its first and its sixth busy answer.
    const std::int64_t from = heldQueries[0].timeUs;
    const std::int64_t to = heldQueries[5].timeUs;
    for (const std::string source : {"127.0.0.1", "127.0.0.11", "127.0.0.13"}) {
        const auto queries = QueriesFrom(events, source);
        const auto within = std::count_if(queries.begin(), queries.end(), [&](const auto& e) {
            return e.timeUs > from && e.timeUs < to;
        });
        EXPECT_GT(within, 6) << source;
    }

    // The good answer ended the hold-back: the next busy answer starts from the cycle pause.
    scene_->Sim().InjectFault(kQuery, BusyFrom(held, 1));
    ASSERT_TRUE(host_->WaitForLines("代理2受限", 7));
    EXPECT_EQ(LinesWith(host_->Log(), "受限").back(), "代理2受限，暂停200毫秒\r\n");
}

// Three tasks poll on the machine's own address alone, against a service that bans an address
// above two queries a second: their queries together stay at one per gap, so the address is
// never limited. A busy answer holds all of them back, and the task's row says so.
TEST_F(SourceHealthTest, DirectAddressStaysBelowTheLimitAndIsHeldBackAsOne) {
    GrabSceneOptions options;
    options.queriesPerSecondLimit = 2;
    options.banSeconds = 10;
    GrabTimings timings = PacedTimings();
    timings.directQueryGap = 600ms;
    StartSoldOut(options, timings);
    Launch({scene_->Task("G1", {{"O"}}), scene_->Task("G2", {{"O"}}), scene_->Task("G3", {{"O"}})});
    ASSERT_TRUE(WaitUntil([&] { return QueriesFrom(Events(), "127.0.0.1").size() >= 9; }, 60s));
    for (const railsim::Event& query : QueriesFrom(Events(), "127.0.0.1")) {
        EXPECT_EQ(query.outcome.find("limited"), std::string::npos) << Describe(Events());
    }

    scene_->Sim().InjectFault(kQuery, BusyFrom("127.0.0.1", 2));
    ASSERT_TRUE(host_->WaitForLines("本机IP受限", 2, 60s));
    const std::vector<std::string> expected = {"本机IP受限，暂停200毫秒\r\n",
                                               "本机IP受限，暂停400毫秒\r\n"};
    EXPECT_EQ(LinesWith(host_->Log(), "受限"), expected);
    // Each task's direct worker queries once in three gaps, far apart enough for its row to
    // show every answer.
    std::vector<std::string> shown;
    for (std::uint64_t key = 1; key <= 3; ++key) {
        for (const std::string& text : host_->StatusesOf(key)) {
            if (text.find("受限") != std::string::npos) shown.push_back(text + "\r\n");
        }
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
}

// Proxy 1 answers garbage: after five failures in a row it is dropped, its worker moves to
// the first entry no worker uses, and the window is told the counts. The other four entries
// still work, so the list is not fetched again.
TEST_F(SourceHealthTest, FailingProxyIsDroppedAfterFiveFailuresAndReplaced) {
    GrabSceneOptions options;
    options.proxyCount = 5;
    options.proxyFaults = {{"1", "garbage"}};
    StartSoldOut(options);
    Launch({scene_->Task("G1", {{"O"}})}, true, "2");

    ASSERT_TRUE(host_->WaitForLines("已弃用", 1)) << Describe(Events());
    ASSERT_TRUE(WaitUntil([&] { return !QueriesFrom(Events(), "127.0.0.13").empty(); }));
    const std::vector<std::string> log = host_->Log();
    const auto dropLine = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        return line.find("已弃用") != std::string::npos;
    });
    EXPECT_EQ(*dropLine, "代理1连续失败，已弃用，换用代理3\r\n");
    // The fifth failure's hold-back line follows the drop.
    EXPECT_EQ(LinesWith({log.begin(), dropLine}, "代理1受限").size(), 4u);
    EXPECT_EQ(LinesWith(log, "代理1受限").size(), 5u);
    EXPECT_TRUE(LinesWith(log, "重新获取").empty());
    EXPECT_TRUE(QueriesFrom(Events(), "127.0.0.11").empty()) << "proxy 1 never got through";
    const std::vector<ProxyCounts> counts = host_->ProxyCountsShown();
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.front(), (ProxyCounts{5, 0}));
    EXPECT_EQ(counts.back(), (ProxyCounts{4, 1}));
}

// Three of four proxies fail. Once fewer than half are left the list is fetched again, but
// only once per refetch gap however often the workers without a proxy ask; with a short gap
// a list of working proxies fetched later puts those workers back to work.
TEST_F(SourceHealthTest, ListIsFetchedAgainBelowHalfAtMostOncePerGap) {
    GrabSceneOptions options;
    options.proxyCount = 4;
    options.proxyFaults = {{"1", "garbage"}, {"2", "garbage"}, {"3", "garbage"}};
    StartSoldOut(options);
    Launch({scene_->Task("G1", {{"O"}})}, true, "3");
    ASSERT_TRUE(host_->WaitForLines("重新获取代理列表：成功", 1)) << Describe(Events());
    // The workers left without a proxy keep asking for one, many times over.
    ASSERT_TRUE(host_->WaitForLines("暂无可用代理，暂停", 6, 60s));
    EXPECT_EQ(LinesWith(host_->Log(), "重新获取").size(), 1u);
    EXPECT_EQ(host_->ProxyCountsShown().back(), (ProxyCounts{1, 3}));
    StopEveryWorker(*state_);
    ASSERT_TRUE(AllWorkersEnded());

    // A short gap: the provider's list is fetched again and again while it stays bad; once its
    // proxies work, the next fetch gives every worker a proxy again.
    const std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    const auto state = std::make_shared<EngineState>(scene_->Client(), host, PacedTimings(300ms));
    host->SetProxy(true, "3");
    StartGrabbing(state, state->registry.Generation(), KeyedTasks({scene_->Task("G1", {{"O"}})}));
    ASSERT_TRUE(host->WaitForLines("重新获取代理列表：成功", 2));
    scene_->Sim().SetProxyFaults({});
    scene_->Sim().ClearEvents();
    // The two workers without a proxy take the first two entries; the third kept entry 4.
    ASSERT_TRUE(WaitUntil([&] {
        const auto events = Events();
        return !QueriesFrom(events, "127.0.0.11").empty() &&
               !QueriesFrom(events, "127.0.0.12").empty() &&
               !QueriesFrom(events, "127.0.0.14").empty();
    })) << Describe(Events());
    ASSERT_TRUE(WaitUntil([&] { return host->ProxyCountsShown().back() == ProxyCounts{4, 0}; }));
    StopEveryWorker(*state);
    ASSERT_TRUE(WaitUntil([&] { return state->runningWorkers.load() == 0; }));
}

}  // namespace
}  // namespace railgrab
