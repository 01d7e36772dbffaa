// The grab engine end to end: workers polling the simulated service over real TLS, some of
// them through real proxies, with the service's own event log as the witness of what went
// over the wire. Label "threaded": also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <regex>
#include <thread>

#include "grab/grab_engine.h"
#include "grab/place_order.h"
#include "grab/stop_workers.h"
#include "support/engine_fixture.h"

namespace railgrab {
namespace {

using namespace std::chrono_literals;
using namespace railgrab::testing;

// The order part of the event log from the first order request on.
std::vector<std::string> OrderPaths(const std::vector<railsim::Event>& events) {
    const std::vector<std::string> paths = PathSequence(events);
    const auto first = std::find(paths.begin(), paths.end(), "login/checkUser");
    return {first, paths.end()};
}

TEST_F(GrabEngineTest, PollsUntilSeatsAreReleasedThenOrders) {
    Start(SceneWith({RouteTrain("G1", {{"二等座", 0}})}));
    scene_->Sim().ClearEvents();
    Launch({scene_->Task("G1", {{"O"}})});
    // Released once the worker has seen the class sold out, however long its start took.
    ASSERT_TRUE(WaitUntil([&] { return !EventsOf(Events(), kQuery).empty(); }));
    scene_->SetSeats("G1", "二等座", 5);

    ASSERT_TRUE(host_->WaitForLines(kSuccessLine, 1)) << testing::Describe(Events());
    const std::vector<railsim::Event> events = Events();
    const auto queries = EventsOf(events, kQuery);
    ASSERT_GE(queries.size(), 2u) << "the worker polled while the class was sold out";
    const std::vector<std::string> expected = {
        "login/checkUser",
        "login/checkUser",
        "leftTicket/submitOrderRequest",
        "confirmPassenger/initDc",
        "confirmPassenger/checkOrderInfo",
        "confirmPassenger/getQueueCount",
        "confirmPassenger/confirmSingleForQueue",
        "confirmPassenger/queryOrderWaitTime",
        "confirmPassenger/resultOrderForDcQueue",
    };
    std::vector<std::string> orderPaths = OrderPaths(events);
    // Further order-number asks are allowed while the queue counts down.
    orderPaths.erase(std::unique(orderPaths.begin(), orderPaths.end(),
                                 [](const std::string& a, const std::string& b) {
                                     return a == b && a == "confirmPassenger/queryOrderWaitTime";
                                 }),
                     orderPaths.end());
    EXPECT_EQ(orderPaths, expected);
    // Proxy grabbing is off: no proxy worker, whatever the pool holds.
    EXPECT_EQ(host_->Log().front(), "抢票开始！抢票线程：1  IP代理线程0\r\n");
    EXPECT_EQ(host_->Log().back(),
              std::string(kSuccessLine) + scene_->TravelDate() + ",车次：G1,购票人：张三\r\n");
    EXPECT_EQ(scene_->Sim().Orders().size(), 1u);
    EXPECT_TRUE(AllWorkersEnded());
    EXPECT_EQ(host_->StartButtonEnables(), 0) << "only a hard-seat success enables start";

    // The row told the user: polling with a growing count and the answer's time, then the
    // order for the class that had tickets, then the ticket.
    const std::vector<std::string> statuses = host_->StatusesOf(1);
    ASSERT_GE(statuses.size(), 3u);
    const std::regex querying("查询中 第([0-9]+)次 [0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
    long last = 0;
    for (std::size_t i = 0; i + 2 < statuses.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(statuses[i], match, querying)) << statuses[i];
        EXPECT_GT(std::stol(match[1]), last);
        last = std::stol(match[1]);
    }
    EXPECT_EQ(statuses[statuses.size() - 2], "有票，下单中（二等座）");
    EXPECT_EQ(statuses.back(), "购票成功");
}

// A failed query is told plainly with its time, and the stop button's 已停止 ends the row.
TEST_F(GrabEngineTest, FailedQueryShowsItsCauseAndTime) {
    struct Case {
        railsim::Fault fault;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {{"message", 0, "用户未登录", 1}, "未登录"},
        {{"message", 0, "非法请求", 1}, "非法请求"},
    };
    Start(SceneWith({RouteTrain("G1", {{"二等座", 0}})}));
    const std::regex withTime(" [0-2][0-9]:[0-5][0-9]:[0-5][0-9]$");
    for (const Case& c : cases) {
        const std::size_t before = host_->Statuses().size();
        scene_->Sim().InjectFault(kQuery, c.fault);
        Launch({scene_->Task("G1", {{"O"}})});
        ASSERT_TRUE(WaitUntil([&] { return host_->Statuses().size() >= before + 2; }))
            << c.fault.kind;
        StopEveryWorker(*state_);
        ASSERT_TRUE(AllWorkersEnded());
        const std::vector<ShownStatus> all = host_->Statuses();
        const std::string failure = all[before].text;
        EXPECT_EQ(failure.substr(0, failure.size() - 9), c.shown) << failure;
        EXPECT_TRUE(std::regex_search(failure, withTime)) << failure;
        EXPECT_EQ(all.back().text, "已停止") << c.fault.kind;
    }
}

// Thirty-one workers answer many times a second; the row changes at most about ten times a
// second, counted against the time that passed (the throttle's own rule is tested on a fake
// clock).
TEST_F(GrabEngineTest, ManyWorkersOfOneTaskChangeItsRowTenTimesASecond) {
    GrabSceneOptions options = SceneWith({RouteTrain("G1", {{"二等座", 0}})});
    options.proxyCount = 30;
    Start(options);
    const auto started = Launch({scene_->Task("G1", {{"O"}})}, true, "30");
    ASSERT_EQ(started.size(), 31u);
    const GrabTask& task = *started.front()->task;
    ASSERT_TRUE(WaitUntil([&] { return task.queries.load() >= 300; }, 60s));
    const std::vector<ShownStatus> shown = host_->Statuses();
    const std::int64_t answers = task.queries.load();
    ASSERT_GE(shown.size(), 2u);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(shown.back().at - shown.front().at);
    EXPECT_LE(static_cast<std::int64_t>(shown.size()) - 1, elapsed.count() / 100 + 2)
        << answers << " answers in " << elapsed.count() << " ms";
    EXPECT_LT(static_cast<std::int64_t>(shown.size()) * 3, answers);
}

// Which class is ordered: the task's order decides, and the table maps names to fields.
TEST_F(GrabEngineTest, OrdersTheFirstAvailableClassOfTheTasksOrder) {
    struct Case {
        std::vector<SeatWish> wishes;
        std::map<std::string, int> seats;
        const char* code;
    };
    const Case cases[] = {
        {{{"O"}, {"M"}}, {{"二等座", 5}, {"一等座", 5}}, "O"},
        {{{"M"}, {"O"}}, {{"二等座", 5}, {"一等座", 5}}, "M"},
        {{{"M"}, {"O"}}, {{"二等座", 5}, {"一等座", 0}}, "O"},
        {{{"5"}}, {{"软卧", 3}}, "5"},  // 动卧 reads the soft-sleeper field
        // The train lacks 商务座 (an empty field): no doomed order ahead of 二等座.
        {{{std::string(kNoSeatClassCode)}, {"9"}, {"O"}}, {{"二等座", 5}}, "O"},
    };
    std::vector<railsim::Train> trains;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        trains.push_back(RouteTrain("D" + std::to_string(i + 1), cases[i].seats));
    }
    GrabSceneOptions options = SceneWith(trains);
    options.accounts = static_cast<int>(std::size(cases));
    Start(options);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string train = "D" + std::to_string(i + 1);
        SCOPED_TRACE(train);
        // One account per case: the service takes one unpaid order per account.
        const auto host = std::make_shared<RecordingHost>();
        const auto state = std::make_shared<EngineState>(
            scene_->LoggedInClient(static_cast<int>(i)), host, TestTimings());
        scene_->Sim().ClearEvents();
        StartGrabbing(state, state->registry.Generation(),
                      KeyedTasks({scene_->Task(train, cases[i].wishes)}));
        // The order attempt is what counts; the service may refuse a class the train lacks
        // (an order for "5" on a train with soft sleepers only, say).
        ASSERT_TRUE(WaitUntil([&] { return !EventsOf(Events(), kCheckOrder).empty(); }))
            << testing::Describe(Events());
        const auto checks = EventsOf(Events(), kCheckOrder);
        ASSERT_FALSE(checks.empty());
        EXPECT_NE(
            checks.front().body.find(std::string("passengerTicketStr=") + cases[i].code + "%2C"),
            std::string::npos)
            << checks.front().body;
        state->registry.StopAllWorkers();
        EXPECT_TRUE(WaitUntil([&] { return state->runningWorkers.load() == 0; }));
    }
}

TEST_F(GrabEngineTest, OnlyNoSeatWantedNeverOrders) {
    Start(SceneWith({RouteTrain("G1", {{"无座", 9}, {"二等座", 9}})}));
    scene_->Sim().ClearEvents();
    Launch({scene_->Task("G1", {{std::string(kNoSeatClassCode)}})});
    ASSERT_TRUE(WaitUntil([&] { return EventsOf(Events(), kQuery).size() >= 3; }));
    EXPECT_TRUE(EventsOf(Events(), kCheckUser).empty());
}

TEST_F(GrabEngineTest, RefusedClassMovesToTheNextClassWithoutANewQuery) {
    Start(SceneWith({RouteTrain("G1", {{"二等座", 5}, {"一等座", 5}})}));
    scene_->Sim().ClearEvents();
    scene_->Sim().InjectFault(kSubmit, {"message", 0, "车票信息已过期，请重新查询最新车票信息", 1});
    Launch({scene_->Task("G1", {{"M"}, {"O"}})});

    ASSERT_TRUE(host_->WaitForLines(kSuccessLine, 1)) << testing::Describe(Events());
    const std::vector<std::string> paths = PathSequence(Events());
    const auto firstSubmit = std::find(paths.begin(), paths.end(), "leftTicket/submitOrderRequest");
    const auto secondSubmit =
        std::find(firstSubmit + 1, paths.end(), "leftTicket/submitOrderRequest");
    ASSERT_NE(secondSubmit, paths.end());
    EXPECT_EQ(std::count(firstSubmit, secondSubmit, "leftTicket/queryZ"), 0);
    const auto checks = EventsOf(Events(), kCheckOrder);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_NE(checks.front().body.find("passengerTicketStr=O%2C"), std::string::npos);
    EXPECT_EQ(host_->Log().size(), 2u) << "a refusal is not logged";
}

// The service sending an order step to its login page, or saying "用户未登录", is a lapsed
// login wherever in the sequence it happens, the queue entry included: told once as such,
// never as that step's failure, and the task polls on.
TEST_F(GrabEngineTest, LapsedLoginAtAnyOrderStepIsALapsedLogin) {
    struct Case {
        const char* path;
        const char* kind;  // "loginPage", or "message" with the service's text
        int answers;       // the user check asks twice, and the first answer decides nothing
    };
    const Case cases[] = {{kCheckUser, "loginPage", 2},  {kSubmit, "loginPage", 1},
                          {kOrderPage, "loginPage", 1},  {kCheckOrder, "loginPage", 1},
                          {kQueueCount, "loginPage", 1}, {kConfirm, "loginPage", 1},
                          {kConfirm, "message", 1}};
    GrabSceneOptions options = SceneWith({RouteTrain("G1", {{"二等座", 50}, {"一等座", 50}})});
    options.accounts = static_cast<int>(std::size(cases));
    Start(options);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].path) + " " + cases[i].kind);
        // Named copies, not a structured binding: the lambdas below capture them.
        const OwnEngine own =
            EngineOnAccount(static_cast<int>(i), scene_->Task("G1", {{"O"}, {"M"}}));
        const auto host = own.host;
        const auto state = own.state;
        scene_->Sim().ClearFaults();
        scene_->Sim().InjectFault(cases[i].path,
                                  {cases[i].kind, 0, kNotLoggedIn, cases[i].answers});
        scene_->Sim().ClearEvents();
        StartGrabbing(state, state->registry.Generation(), own.tasks);
        // The fault answers once: the next attempt goes through and buys.
        ASSERT_TRUE(host->WaitForLines(kSuccessLine, 1)) << testing::Describe(Events());
        state->registry.StopAllWorkers();
        EXPECT_TRUE(WaitUntil([&] { return state->runningWorkers.load() == 0; }));
        const std::vector<std::string> log = host->Log();
        EXPECT_EQ(std::count(log.begin(), log.end(), "登录已失效，请重新登录\r\n"), 1);
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& line) {
                                    return line.find("失败") != std::string::npos;
                                }),
                  0);
        // No other class was tried on the lapsed login: the ticket is of the first class.
        const auto confirms = EventsOf(Events(), kConfirm);
        ASSERT_FALSE(confirms.empty());
        EXPECT_NE(confirms.back().body.find("passengerTicketStr=O%2C"), std::string::npos);
    }
}

// A sequence that began under an earlier login and then meets "用户未登录" tells no lapse when
// the user has logged in again meanwhile: the next attempt goes out with the new session.
TEST_F(GrabEngineTest, LapseOfAnEarlierLoginIsNotToldAfterANewLogin) {
    Start(SceneWith({RouteTrain("G1", {{"二等座", 50}})}));
    const std::shared_ptr<ServiceClient> client = scene_->Client();
    std::once_flag relogged;
    host_->OnStatusShown([&](const std::string& text) {
        if (!text.starts_with("有票，下单中")) return;
        // The worker has read the login it orders under; the user logs in again, and the old
        // sequence's user check meets the lapse.
        std::call_once(relogged, [&] {
            LogIn(*client, 0);
            scene_->Sim().InjectFault(kCheckUser, {"loginPage", 0, "", 2});
        });
    });
    scene_->Sim().ClearEvents();
    Launch({scene_->Task("G1", {{"O"}})});
    ASSERT_TRUE(host_->WaitForLines(kSuccessLine, 1)) << testing::Describe(Events());
    EXPECT_EQ(client->Logins(), 2u);
    EXPECT_EQ(host_->SessionExpiries(), 0);
    const std::vector<std::string> log = host_->Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "登录已失效，请重新登录\r\n"), 0);
    // The lapse was met: the first sequence ended at its user check.
    EXPECT_EQ(EventsOf(Events(), kSubmit).size(), 1u);
    EXPECT_GE(EventsOf(Events(), kCheckUser).size(), 4u);
}

// The outcomes after which an order may be queued end the task with the manual-check line: no
// answer is read as a refusal, and none of the task's other workers orders after it.
TEST_F(GrabEngineTest, ManualCheckOutcomesEndTheTask) {
    struct Case {
        const char* path;
        railsim::Fault fault;
        std::size_t waitTimeAsks;
        std::size_t resultRequests;
    };
    const Case cases[] = {
        {kWaitTime, {"empty", 0, "", -1}, 3, 0},
        {kResult, {"message", 0, "出票失败", -1}, 1, 1},
    };
    GrabSceneOptions options = SceneWith({RouteTrain("G1", {{"二等座", 50}})});
    options.accounts = static_cast<int>(std::size(cases));
    Start(options);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].path);
        std::size_t workers = 0;
        // Named copies, not a structured binding: the lambdas below capture them.
        const OwnEngine own =
            GrabWithFaults(static_cast<int>(i), {{cases[i].path, cases[i].fault}}, workers);
        const auto host = own.host;
        const auto state = own.state;
        ASSERT_EQ(workers, 3u);
        ASSERT_TRUE(host->WaitForLines(kManualLine, 1)) << testing::Describe(Events());
        // The other two workers of the task end as well, without ordering.
        EXPECT_TRUE(WaitUntil([&] { return state->runningWorkers.load() == 0; }));
        const auto events = Events();
        EXPECT_EQ(EventsOf(events, kSubmit).size(), 1u);
        EXPECT_EQ(EventsOf(events, kWaitTime).size(), cases[i].waitTimeAsks);
        EXPECT_EQ(EventsOf(events, kResult).size(), cases[i].resultRequests);
        // On a kept connection the sequence can end before the launcher's own line is written.
        const std::vector<std::string> log = host->Log();
        EXPECT_EQ(std::count(log.begin(), log.end(),
                             std::string(kManualLine) + scene_->TravelDate() +
                                 ",车次：G1,购票人：张三\r\n"),
                  1);
        state->registry.StopAllWorkers();
    }
}

// A queue entry without a readable answer may have queued the order: the unpaid-order list
// decides. The order listed there is a success like any other, a list without it sends the
// task back to polling, and a list that never answers ends the task for a manual check. None
// of the task's other workers orders meanwhile.
TEST_F(GrabEngineTest, UnansweredQueueEntryAsksTheUnpaidOrderList) {
    constexpr int kAny = -1;
    struct Case {
        const char* name;
        std::vector<PathFault> faults;
        // kAny where the kept connection decides whether the entry went out.
        int lookups;
        int submits;
        bool bought;  // else the manual-check line
        std::size_t orders;
    };
    const Case cases[] = {
        // The service takes the order, and its answer is cut off on the way back or garbled.
        {"taken, answer cut", {{kConfirm, {"truncate", 0, "", 1}}}, 1, 1, true, 1},
        {"taken, answer garbled", {{kConfirm, {"malformed", 0, "", 1}}}, 1, 1, true, 1},
        {"taken, first lookup garbled",
         {{kConfirm, {"truncate", 0, "", 1}}, {kUnpaidList, {"http500", 0, "", 1}}},
         2,
         1,
         true,
         1},
        // The connection broke before the service saw the entry: nothing queued.
        {"not taken", {{kConfirm, {"reset", 0, "", 1}}}, 1, 2, true, 1},
        // The service closes the kept connection right behind the queue count.
        {"connection closed behind the queue count",
         {{kQueueCount, {"close", 0, "", 1}}},
         kAny,
         kAny,
         true,
         1},
        {"taken, list never answers",
         {{kConfirm, {"truncate", 0, "", 1}}, {kUnpaidList, {"reset", 0, "", 3}}},
         3,
         1,
         false,
         1},
    };
    GrabSceneOptions options = SceneWith({RouteTrain("G1", {{"二等座", 50}, {"一等座", 50}})});
    options.accounts = static_cast<int>(std::size(cases));
    Start(options);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        std::size_t workers = 0;
        // Named copies, not a structured binding: the lambdas below capture them.
        const OwnEngine own = GrabWithFaults(static_cast<int>(i), c.faults, workers);
        const auto host = own.host;
        const auto state = own.state;
        ASSERT_EQ(workers, 3u);
        ASSERT_TRUE(host->WaitForLines(c.bought ? kSuccessLine : kManualLine, 1))
            << testing::Describe(Events());
        // The task ends with its outcome: every worker stops without a further order.
        EXPECT_TRUE(WaitUntil([&] { return state->runningWorkers.load() == 0; }));
        const auto events = Events();
        if (c.lookups != kAny) {
            EXPECT_EQ(EventsOf(events, kUnpaidList).size(), static_cast<std::size_t>(c.lookups));
            EXPECT_EQ(EventsOf(events, kSubmit).size(), static_cast<std::size_t>(c.submits));
        }
        // The listed order is taken as it stands: no order number or result is asked for it.
        if (c.lookups != kAny && c.submits == 1) {
            EXPECT_TRUE(EventsOf(events, kWaitTime).empty());
        }
        const std::string line = std::string(c.bought ? kSuccessLine : kManualLine) +
                                 scene_->TravelDate() + ",车次：G1,购票人：张三\r\n";
        const std::vector<std::string> log = host->Log();
        EXPECT_EQ(std::count(log.begin(), log.end(), line), 1);
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& l) {
                                    return l.starts_with(kSuccessLine) ||
                                           l.starts_with(kManualLine);
                                }),
                  1);
        const std::vector<PurchaseReport> reports = host->Purchases();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports.front().succeeded, c.bought);
        std::size_t orders = 0;
        for (const auto& order : scene_->Sim().Orders()) {
            orders += order.at("account") == "grabber" + std::to_string(i + 1);
        }
        EXPECT_EQ(orders, c.orders);
        state->registry.StopAllWorkers();
    }
}

// PlaceOrder on its own: user-check passes (the later ones through a proxy) and queue-count
// attempts, counted in the event log.
TEST_F(GrabEngineTest, UserCheckPassesAndQueueCountAttempts) {
    struct Case {
        const char* path;
        int refusals;
        std::size_t requests;  // of that path, in one PlaceOrder call
        const char* result;    // the start of PlaceOrder's text
    };
    const Case cases[] = {
        {kCheckUser, 2, 4, "成功"},  // pass 1 fails, pass 2 goes through
        {kCheckUser, 7, 8, "成功"},  // the fourth pass's second answer still counts
        {kCheckUser, 8, 8, "核查用户失败"},
        {kQueueCount, 3, 4, "成功"},
        {kQueueCount, 4, 4, "获取队列数量失败!失败原因:"},
    };
    GrabSceneOptions options = SceneWith({RouteTrain("G1", {{"二等座", 50}})});
    options.accounts = static_cast<int>(std::size(cases));
    Start(options);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.path) + " x" + std::to_string(c.refusals));
        const std::shared_ptr<ServiceClient> client = scene_->LoggedInClient(static_cast<int>(i));
        StepResult queried;
        OrderContext context = scene_->SecondClassOrder(*client, "G1", &queried);
        ASSERT_EQ(queried, StepOk());
        scene_->Sim().ClearFaults();
        const std::string message =
            c.path == std::string(kQueueCount) ? "当前排队人数大于剩余票数!" : "用户未登录";
        scene_->Sim().InjectFault(c.path, {"message", 0, message, c.refusals});
        scene_->Sim().ClearEvents();
        const std::string result = PlaceOrder(*client, context, {"2026-01-01", 50ms}).text;
        EXPECT_TRUE(result.starts_with(c.result)) << result;
        if (std::string(c.result) == "成功") {
            EXPECT_EQ(result, "成功");
        }
        const auto events = Events();
        EXPECT_EQ(EventsOf(events, c.path).size(), c.requests);
        if (c.path == std::string(kCheckUser)) {
            // Pass 1 goes direct; the second check of each later pass comes from a proxy.
            const auto checks = EventsOf(events, kCheckUser);
            ASSERT_GE(checks.size(), 4u);
            EXPECT_EQ(checks[0].source, checks[1].source);
            EXPECT_NE(checks[3].source, checks[0].source);
        }
    }
}

TEST_F(GrabEngineTest, StopDuringLaunchStartsNoFurtherWorker) {
    Start(SceneWith({RouteTrain("G1", {{"二等座", 0}})}));
    host_->OnProxyCountRead([&](int read) {
        if (read == 2) state_->registry.StopAllWorkers();
    });
    const auto tasks = std::vector<TripTask>(3, scene_->Task("G1", {{"O"}}));
    const std::vector<std::shared_ptr<Worker>> started = Launch(tasks, true, "2");

    // Row 1: direct and two proxy workers; row 2: its direct worker; then the stop.
    ASSERT_EQ(started.size(), 4u);
    for (const auto& worker : started) EXPECT_TRUE(StopRequested(*worker)) << worker->id;
    EXPECT_EQ(started[3]->task->position, 2);
    EXPECT_TRUE(state_->registry.DirectWorkers().empty());
    EXPECT_TRUE(state_->registry.ProxyWorkers().empty());
    EXPECT_EQ(host_->Log().back(),
              "抢票开始！抢票线程：" + std::to_string(started[3]->id) + "  IP代理线程2\r\n");
    EXPECT_TRUE(AllWorkersEnded());
}

TEST_F(GrabEngineTest, ProxyWorkersBeyondThePoolAreNotStarted) {
    GrabSceneOptions options = SceneWith({RouteTrain("G1", {{"二等座", 0}})});
    options.proxyCount = 3;
    Start(options);
    const auto started = Launch({scene_->Task("G1", {{"O"}})}, true, "30");
    ASSERT_EQ(started.size(), 4u);
    EXPECT_EQ(started.back()->proxyIndex, 3);
    EXPECT_EQ(host_->Log().front(), "抢票开始！抢票线程：1  IP代理线程3\r\n");
    // Each proxy worker's queries come from its own proxy.
    ASSERT_TRUE(WaitUntil([&] { return EventsOf(Events(), kQuery).size() >= 8; }));
}

TEST_F(GrabEngineTest, HardSeatSuccessStopsEveryWorker) {
    Start(SceneWith({RouteTrain("K1", {{"硬座", 5}}), RouteTrain("G1", {{"二等座", 0}})}));
    const auto started =
        Launch({scene_->Task("G1", {{"O"}}), scene_->Task("K1", {{"1"}})}, true, "2");
    ASSERT_EQ(started.size(), 6u);
    ASSERT_TRUE(host_->WaitForLines(kSuccessLine, 1)) << testing::Describe(Events());
    EXPECT_TRUE(AllWorkersEnded());
    for (const auto& worker : started) EXPECT_TRUE(StopRequested(*worker));
    EXPECT_EQ(host_->StartButtonEnables(), 1);
    EXPECT_TRUE(state_->registry.DirectWorkers().empty());
    EXPECT_TRUE(state_->registry.ProxyWorkers().empty());
    EXPECT_EQ(scene_->Sim().Orders().size(), 1u);
}

// A success in another class ends the task's other workers too (a second order for the same
// passenger would follow otherwise); other tasks keep polling.
TEST_F(GrabEngineTest, OtherSuccessStopsOnlyTheSameTask) {
    Start(SceneWith({RouteTrain("G1", {{"二等座", 50}}), RouteTrain("G2", {{"二等座", 0}})}));
    const auto started =
        Launch({scene_->Task("G1", {{"O"}}), scene_->Task("G2", {{"O"}})}, true, "3");
    ASSERT_EQ(started.size(), 8u);
    ASSERT_TRUE(host_->WaitForLines(kSuccessLine, 1)) << testing::Describe(Events());
    ASSERT_TRUE(WaitUntil([&] { return state_->runningWorkers.load() == 4; }));
    for (const auto& worker : started) {
        EXPECT_EQ(StopRequested(*worker), worker->task->position == 1) << worker->id;
    }
    std::this_thread::sleep_for(300ms);  // the row-2 workers go on polling
    EXPECT_EQ(state_->runningWorkers.load(), 4);
    EXPECT_EQ(EventsOf(Events(), kSubmit).size(), 1u);
    EXPECT_EQ(scene_->Sim().Orders().size(), 1u);
    EXPECT_EQ(host_->StartButtonEnables(), 0);
}

// Two engines (two accounts) finishing at the same moment share one window log: each line
// arrives whole.
TEST_F(GrabEngineTest, WorkersFinishingTogetherWriteWholeLines) {
    GrabSceneOptions options = SceneWith({RouteTrain("G1", {{"二等座", 0}})});
    options.accounts = 2;
    options.passengers = {{"张三", "110101199001011234"}, {"李四", "110101199202021234"}};
    Start(options);
    const auto second =
        std::make_shared<EngineState>(scene_->LoggedInClient(1), host_, TestTimings());
    const std::vector<KeyedTripTask> tasks =
        KeyedTasks({scene_->Task("G1", {{"O"}}, 0), scene_->Task("G1", {{"O"}}, 1)});
    std::thread first([&] { StartGrabbing(state_, state_->registry.Generation(), tasks); });
    StartGrabbing(second, second->registry.Generation(), tasks);
    first.join();
    scene_->SetSeats("G1", "二等座", 50);
    ASSERT_TRUE(host_->WaitForLines(kSuccessLine, 2));
    second->registry.StopAllWorkers();
    EXPECT_TRUE(WaitUntil([&] { return second->runningWorkers.load() == 0; }));
    for (const std::string& line : host_->Log()) {
        EXPECT_TRUE(line.ends_with("\r\n")) << line;
        EXPECT_EQ(line.find("\r\n"), line.size() - 2) << line;
        EXPECT_TRUE(line.starts_with("抢票开始！") || line.starts_with(kSuccessLine)) << line;
    }
}

// The engine goes away while its workers sit in a stalled request: nothing they use is freed
// under them, and they end on their own once the request returns.
TEST_F(GrabEngineTest, EngineGoesAwayWhileWorkersAreInsideRequests) {
    Start(SceneWith({RouteTrain("G1", {{"二等座", 0}})}));
    scene_->Sim().InjectFault(kQuery, {"stall", 1500, "", -1});
    std::weak_ptr<RecordingHost> host = host_;
    {
        auto engine = std::make_unique<GrabEngine>(scene_->Client(), host_, TestTimings());
        host_->SetProxy(true, "3");
        engine->StartGrabbing(KeyedTasks({scene_->Task("G1", {{"O"}})}));
        ASSERT_TRUE(WaitUntil([&] { return EventsOf(Events(), kQuery).size() >= 4; }));
    }  // destroyed with four workers inside a request
    host_.reset();
    state_.reset();
    EXPECT_TRUE(WaitUntil([&] { return host.expired(); }, 30s));
}

}  // namespace
}  // namespace railgrab
