// Spread polling and the timed start end to end: the workers of a task against the simulated
// service, whose event log shows when each query arrived relative to the sale opening.
#include <gtest/gtest.h>

#include <chrono>
#include <utility>

#include "grab/grab_engine.h"
#include "grab/machine_clocks.h"
#include "grab/stop_workers.h"
#include "grab/timed_start.h"
#include "support/engine_fixture.h"

namespace railgrab {
namespace {

using namespace std::chrono_literals;
using namespace railgrab::testing;

// A pause so long that nothing in a test happens after it: every query seen is one its worker
// made at its place in the spread.
GrabTimings HourPauses() {
    GrabTimings timings = TestTimings();
    timings.cyclePause = std::chrono::hours(1);
    timings.failedQueryPause = std::chrono::hours(1);
    return timings;
}

TEST_F(GrabEngineTest, TaskWorkersSpreadTheirFirstQueriesAndAStopReachesThoseWaiting) {
    GrabSceneOptions options = SceneWith({RouteTrain("G1", {{"二等座", 0}})});
    options.proxyCount = 3;
    Start(options, HourPauses());
    scene_->Sim().ClearEvents();
    const auto row = scene_->Task("G1", {{"O"}});
    const std::vector<std::shared_ptr<Worker>> started = Launch({row, row}, true, "3");

    // Per task: the direct worker, then proxy workers 1 to 3, each a quarter of the pause later.
    ASSERT_EQ(started.size(), 8u);
    for (std::size_t i = 0; i < started.size(); ++i) {
        const auto& lead = started[i < 4 ? 0 : 4];
        EXPECT_EQ(started[i]->firstQueryAt - lead->firstQueryAt, 15min * static_cast<int>(i % 4))
            << "worker " << i;
    }
    // Each task's direct worker queries at once; the proxy workers wait for their turn, and the
    // stop ends that wait: fifteen minutes would outlast the test's patience.
    ASSERT_TRUE(WaitUntil([&] { return EventsOf(Events(), kQuery).size() >= 2; }));
    StopEveryWorker(*state_);
    EXPECT_TRUE(AllWorkersEnded());
    const std::vector<railsim::Event> queries = EventsOf(Events(), kQuery);
    ASSERT_EQ(queries.size(), 2u) << Describe(Events());
    for (const railsim::Event& query : queries) EXPECT_EQ(query.source, "127.0.0.1");
}

TEST_F(GrabEngineTest, TimedStartQueriesAtTheOpeningOnTheServicesClockAndBuys) {
    // The service's clock runs 40 s behind this machine's.
    constexpr std::chrono::milliseconds kOffset{-40'000};
    GrabSceneOptions options = SceneWith({RouteTrain("G1", {{"二等座", 0}})});
    options.clockOffsetMs = static_cast<int>(kOffset.count());
    Start(options, HourPauses());
    host_->SetProxy(false, "0");

    // Its 二等座 opens a few seconds after the start-up and login, however long they took, on
    // the service's clock. The start is asked for at once, so the opening is still ahead.
    const auto serviceNow = std::chrono::system_clock::now() + kOffset;
    const auto opening = std::chrono::ceil<std::chrono::seconds>(serviceNow + 3s);
    scene_->SetSeats("G1", "二等座", 5,
                     std::chrono::ceil<std::chrono::milliseconds>(opening - serviceNow));
    // The offset as a measurement would give it, known within 300 ms.
    ClockOffset clock;
    clock.measured = true;
    clock.offset = kOffset;
    clock.uncertainty = 300ms;
    GrabEngine engine(scene_->Client(), host_, HourPauses());
    engine.StartGrabbingAt(opening, clock, KeyedTasks({scene_->Task("G1", {{"O"}})}));

    // After an hour's pauses the one worker has a single query to buy with: the one aimed at
    // the opening, which must arrive after it.
    ASSERT_TRUE(host_->WaitForLines(kSuccessLine, 1)) << Describe(Events());
    const std::vector<railsim::Event> events = Events();
    const std::vector<railsim::Event> queries = EventsOf(events, kQuery);
    ASSERT_EQ(queries.size(), 1u) << Describe(events);
    const std::vector<railsim::Event> opened = EventsOf(events, "/seats");
    ASSERT_EQ(opened.size(), 1u) << Describe(events);
    EXPECT_GE(queries[0].timeUs, opened[0].timeUs);
    EXPECT_EQ(host_->Log().front(), "抢票开始！抢票线程：1  IP代理线程0\r\n");
}

// A stop before a timed start launches cancels it: no launch line, no worker. The test waits
// for the start's thread to end, which it does at its launch or at the stop.
TEST_F(GrabEngineTest, StopBeforeATimedStartLaunchesCancelsIt) {
    Start(SceneWith({RouteTrain("G1", {{"二等座", 0}})}));
    host_->SetProxy(false, "0");
    ClockOffset clock;
    clock.measured = true;
    struct Case {
        const char* what;
        bool stopAtFirstClockReading;
    };
    // A stop from another thread (a hard-seat ticket of an earlier launch) may come at any
    // moment after the click: here at the timed start's first reading of the clock.
    for (const Case c : {Case{"stop after the click", false},
                         Case{"stop at the start's first clock reading", true}}) {
        SCOPED_TRACE(c.what);
        GrabEngine* stopping = nullptr;
        MachineClocks clocks;
        if (c.stopAtFirstClockReading) {
            clocks.wallNow = [&stopping] {
                if (stopping != nullptr) std::exchange(stopping, nullptr)->StopAllWorkers();
                return std::chrono::system_clock::now();
            };
        }
        GrabEngine engine(scene_->Client(), host_, TestTimings(), clocks);
        // The launch is due a second from now, 30 s ahead of the opening.
        const auto opening = std::chrono::system_clock::now() + kTimedStartLead + 1s;
        if (c.stopAtFirstClockReading) {
            stopping = &engine;
            engine.StartGrabbingAt(opening, clock, KeyedTasks({scene_->Task("G1", {{"O"}})}));
        } else {
            engine.StartGrabbingAt(opening, clock, KeyedTasks({scene_->Task("G1", {{"O"}})}));
            EXPECT_TRUE(engine.TimedStartWaiting());
            engine.StopAllWorkers();
        }
        ASSERT_TRUE(WaitUntil([&] { return !engine.TimedStartWaiting(); }));
        EXPECT_TRUE(host_->Log().empty()) << host_->Log().front();
        EXPECT_EQ(engine.RunningWorkers(), 0);
    }
}

}  // namespace
}  // namespace railgrab
