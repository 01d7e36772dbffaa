// Tasks as objects of their launch, the ways a stop reaches a worker, and the order sequence's
// own branches, against the simulated service. Label "threaded": also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "grab/grab_engine.h"
#include "grab/place_order.h"
#include "support/engine_fixture.h"

namespace railgrab {
namespace {

using namespace std::chrono_literals;
using namespace railgrab::testing;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A success in an earlier launch, arriving after the user stopped and started again, ends
// that launch's task only: the later launch's workers for the same row go on polling.
TEST_F(GrabEngineTest, EarlierLaunchNeverStopsALaterOne) {
    Start(SceneWith({RouteTrain("G1", {{"二等座", 5}}), RouteTrain("G2", {{"二等座", 0}})}));
    scene_->Sim().InjectFault(kConfirm, {"latency", 1500, "", 1});
    Launch({scene_->Task("G1", {{"O"}})});
    ASSERT_TRUE(WaitUntil([&] { return !EventsOf(Events(), kQueueCount).empty(); }))
        << testing::Describe(Events());
    state_->registry.StopAllWorkers();  // the first launch's worker is inside its order

    // Row 1 again, now for a sold-out train, with two workers.
    const auto later = Launch({scene_->Task("G2", {{"O"}})}, true, "1");
    ASSERT_EQ(later.size(), 2u);
    ASSERT_TRUE(host_->WaitForLines(kSuccessLine, 1)) << testing::Describe(Events());
    ASSERT_TRUE(WaitUntil([&] { return state_->runningWorkers.load() == 2; }));
    for (const auto& worker : later) EXPECT_FALSE(StopRequested(*worker)) << worker->id;
    const std::size_t queries = EventsOf(Events(), kQuery).size();
    EXPECT_TRUE(WaitUntil([&] { return EventsOf(Events(), kQuery).size() >= queries + 2; }))
        << "the later launch polls on";
}

// While another worker of the task is ordering, a worker that sees tickets does not wait for
// it with its query going stale: it polls on, and orders once the task is free again.
TEST_F(GrabEngineTest, BusyTaskSendsTheWorkerBackToPolling) {
    Start(SceneWith({RouteTrain("G1", {{"二等座", 5}})}));
    auto task = std::make_shared<GrabTask>();
    task->key = 1;
    task->position = 1;
    task->trip = scene_->Task("G1", {{"O"}});
    task->context = TaskContextOf(task->trip);
    std::unique_lock busy(task->orderLock);  // another worker's order sequence

    scene_->Sim().ClearEvents();
    const auto worker = NewWorker(*state_, task, false, 0);
    ASSERT_TRUE(state_->registry.RegisterWorker(worker, state_->registry.Generation()));
    ASSERT_TRUE(StartWorkerThread(state_, worker));
    ASSERT_TRUE(WaitUntil([&] { return EventsOf(Events(), kQuery).size() >= 3; }))
        << "the worker waits on the task instead of polling";
    EXPECT_TRUE(EventsOf(Events(), kCheckUser).empty());

    busy.unlock();
    ASSERT_TRUE(host_->WaitForLines(kSuccessLine, 1)) << testing::Describe(Events());
    EXPECT_TRUE(task->ordered);
}

// A stop pressed right after start, before the launcher thread has run, still reaches the
// launch: the launcher works with the stop generation of the click. A launcher thread may also
// run before the stop and start workers, which the stop then ends; either way none is left.
TEST_F(GrabEngineTest, StopRightAfterStartLeavesNoWorker) {
    Start(SceneWith({RouteTrain("G1", {{"二等座", 0}})}));
    host_->SetProxy(true, "3");
    GrabEngine engine(scene_->Client(), host_, TestTimings());
    for (int round = 0; round < 20; ++round) {
        engine.StartGrabbing(KeyedTasks({scene_->Task("G1", {{"O"}})}));
        engine.StopAllWorkers();
    }
    ASSERT_TRUE(host_->WaitForLines("抢票开始！", 20));
    EXPECT_TRUE(WaitUntil([&] { return engine.RunningWorkers() == 0; }))
        << engine.RunningWorkers() << " workers escaped the stop";
}

// Deleting a row stops its task's workers and leaves the other tasks polling.
TEST_F(GrabEngineTest, DeletedTaskStopsOnlyItsWorkers) {
    Start(SceneWith({RouteTrain("G1", {{"二等座", 0}}), RouteTrain("G2", {{"二等座", 0}})}));
    const auto started =
        Launch({scene_->Task("G1", {{"O"}}), scene_->Task("G2", {{"O"}})}, true, "2");
    ASSERT_EQ(started.size(), 6u);
    EXPECT_TRUE(state_->registry.TaskRunning(1));
    state_->registry.StopTask(1);
    EXPECT_FALSE(state_->registry.TaskRunning(1));
    EXPECT_TRUE(state_->registry.TaskRunning(2));
    ASSERT_TRUE(WaitUntil([&] { return state_->runningWorkers.load() == 3; }));
    for (const auto& worker : started) {
        EXPECT_EQ(worker->ended.load(), worker->task->key == 1) << worker->id;
    }
}

// A stop that arrives while an order sequence runs lets it finish and report its outcome:
// the order may already be queued, and the user must hear of it.
TEST_F(GrabEngineTest, StopDuringAnOrderStillWritesItsLine) {
    Start(SceneWith({RouteTrain("G1", {{"二等座", 5}})}));
    scene_->Sim().InjectFault(kConfirm, {"latency", 800, "", 1});
    Launch({scene_->Task("G1", {{"O"}})});
    ASSERT_TRUE(WaitUntil([&] { return !EventsOf(Events(), kQueueCount).empty(); }));
    state_->registry.StopAllWorkers();
    EXPECT_TRUE(host_->WaitForLines(kSuccessLine, 1)) << testing::Describe(Events());
    EXPECT_TRUE(AllWorkersEnded());
}

// Branches of the order sequence, one account each (the service keeps one open order per
// account), with PlaceOrder called as a worker calls it.
TEST_F(GrabEngineTest, OrderSequenceBranches) {
    GrabSceneOptions options = SceneWith({RouteTrain("G1", {{"二等座", 50}})});
    options.accounts = 3;
    options.passengers.push_back({"陈思雨", "110101200501011234", true});
    Start(options);
    const auto placeOrder = [&](int account, std::size_t passenger, TicketType ticket) {
        const std::shared_ptr<ServiceClient> client = scene_->LoggedInClient(account);
        StepResult queried;
        OrderContext context = scene_->SecondClassOrder(*client, "G1", &queried, passenger, ticket);
        EXPECT_EQ(queried, StepOk());
        scene_->Sim().ClearEvents();
        return PlaceOrder(*client, context, {"2026-01-01", 50ms}).text;
    };

    {
        SCOPED_TRACE("an order page without its values ends the sequence");
        scene_->Sim().InjectFault(kOrderPage, {"empty", 0, "", 1});
        EXPECT_EQ(placeOrder(0, 0, TicketType::kAdult), "初始化信息失败!");
        EXPECT_EQ(EventsOf(Events(), kOrderPage).size(), 1u);
        EXPECT_TRUE(EventsOf(Events(), kCheckOrder).empty());
    }
    {
        SCOPED_TRACE("the order number on the second ask");
        scene_->Sim().ClearFaults();
        scene_->Sim().InjectFault(kWaitTime, {"empty", 0, "", 1});
        EXPECT_EQ(placeOrder(1, 0, TicketType::kAdult), "成功");
        EXPECT_EQ(EventsOf(Events(), kWaitTime).size(), 2u);
        const auto results = EventsOf(Events(), kResult);
        ASSERT_EQ(results.size(), 1u);
        const nlohmann::json orders = scene_->Sim().Orders();
        ASSERT_FALSE(orders.empty());
        const std::string sequenceNo = orders.back()["sequenceNo"];
        EXPECT_TRUE(Contains(results.front().body, "orderSequence_no=" + sequenceNo + "&"))
            << results.front().body;
    }
    {
        SCOPED_TRACE("a student ticket: 0X00 for the order request, 00 for the queue");
        scene_->Sim().ClearFaults();
        EXPECT_EQ(placeOrder(2, 1, TicketType::kStudent), "成功");
        const auto events = Events();
        ASSERT_EQ(EventsOf(events, kSubmit).size(), 1u);
        EXPECT_TRUE(Contains(EventsOf(events, kSubmit).front().body, "&purpose_codes=0X00&"));
        for (const char* path : {kQueueCount, kConfirm}) {
            ASSERT_EQ(EventsOf(events, path).size(), 1u) << path;
            EXPECT_TRUE(Contains(EventsOf(events, path).front().body, "&purpose_codes=00&"))
                << path;
        }
    }
}

}  // namespace
}  // namespace railgrab
