// Soak of the grab engine: ten tasks, each with its direct worker and thirty proxy workers
// (310 workers, each on its warm connection), poll the simulated service for a bounded time
// while faults are injected at random (connections reset, stalled, cut short and closed behind
// an answer among them, addresses banned) and seats come back one task at a time. The service
// limits queries per address and bans an address above it; one proxy answers garbage from the
// start and another stops answering during the run; half-way, the service forgets the login of
// the last task, whose keep-alive checks and order attempts must tell it once. Passes when
// nothing crashes, every worker ends after the stop, no task got more than one order, every
// order the service holds has its line in its task's log, no task asked for another order once
// the service had taken one, no order step that an attempt sends once reached the service twice
// for that attempt, every queue entry without a readable answer ended its task as the
// unpaid-order list said (a success when it listed the order, polling on when it answered
// without it, a manual check when it never answered), no worker queried again through a limited
// or banned address before its hold-back had passed, and the lapse was told once. Prints what
// it met.
//
// RAILGRAB_SOAK_SECONDS sets the duration (60 by default, 600 for `./run soak`).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "grab/grab_engine.h"
#include "support/grab_scene.h"

namespace {

using namespace std::chrono_literals;
using railgrab::testing::GrabScene;
using railgrab::testing::GrabSceneOptions;
using railgrab::testing::RecordingHost;

constexpr int kTasks = 10;
constexpr int kProxyWorkersPerTask = 30;
// Its seats come back after its login has lapsed.
constexpr int kLapsedTask = kTasks - 1;
constexpr auto kSessionCheckInterval = 5s;
constexpr char kLapseLine[] = "登录已失效，请重新登录\r\n";
// Two more proxies than workers: a worker whose proxy is dropped has one to move to.
constexpr int kProxies = kProxyWorkersPerTask + 2;
// The service's limit per address, above what ten direct workers (one per task, each with an
// engine of its own) send together, and the ban after it.
constexpr int kQueriesPerSecondLimit = 12;
constexpr int kBanSeconds = 5;
constexpr const char* kGarbageProxy = "7";
constexpr const char* kSilentProxy = "13";
// The shortest hold-back of a source after a busy, empty or banned answer: twice the cycle
// pause of the program's timings.
constexpr std::int64_t kShortestHoldBackUs = 2 * 1000 * 1000;
constexpr std::int64_t kLongestHoldBackUs = 60 * 1000 * 1000;

int SoakSeconds() {
    const char* text = std::getenv("RAILGRAB_SOAK_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 60;
}

std::string TrainOf(int task) {
    return "G" + std::to_string(101 + task);
}

// Paths whose answers the injector spoils, and how.
const std::vector<std::string> kFaultPaths = {
    "/otn/leftTicket/queryZ",
    "/otn/login/checkUser",
    "/otn/leftTicket/submitOrderRequest",
    "/otn/confirmPassenger/initDc",
    "/otn/confirmPassenger/checkOrderInfo",
    "/otn/confirmPassenger/getQueueCount",
    "/otn/confirmPassenger/confirmSingleForQueue",
    "/otn/confirmPassenger/queryOrderWaitTime",
    "/otn/confirmPassenger/resultOrderForDcQueue",
    "/otn/queryOrder/queryMyOrderNoComplete",
    "*",
};
const std::vector<std::string> kFaultKinds = {"latency",  "stall", "reset",     "http500",
                                              "truncate", "close", "malformed", "message",
                                              "busy",     "empty", "ban"};

// The order steps that one attempt (one order page, named by its REPEAT_SUBMIT_TOKEN) sends
// once: a second arrival is a request sent again after its connection ended.
const std::vector<std::string> kOnceEachAttempt = {
    "/otn/confirmPassenger/checkOrderInfo",
    "/otn/confirmPassenger/confirmSingleForQueue",
    "/otn/confirmPassenger/resultOrderForDcQueue",
};

// The value of the field `name` of a form body, or empty.
std::string FormValue(const std::string& body, const std::string& name) {
    const std::size_t start = body.find(name + "=");
    if (start == std::string::npos) return "";
    const std::size_t from = start + name.size() + 1;
    return body.substr(from, body.find('&', from) - from);
}

constexpr const char* kConfirmPath = "/otn/confirmPassenger/confirmSingleForQueue";
constexpr const char* kUnpaidListPath = "/otn/queryOrder/queryMyOrderNoComplete";
constexpr const char* kQueueCountPath = "/otn/confirmPassenger/getQueueCount";

// The unpaid-order lookups that followed one queue entry of a task.
struct LookupRun {
    std::string session;
    bool entryTaken = false;        // the service queued an order from the entry
    std::vector<std::string> seen;  // what each lookup's answer said, as the client read it
    std::int64_t lastLookupUs = 0;
};

enum class ListSaid { kListed, kAbsent, kNothing };

// A latency or a close leaves the answer whole; a cut or garbled one tells the client nothing.
std::string ReadableOutcome(const std::string& outcome) {
    for (const char* whole : {"fault latency (", "fault close ("}) {
        const std::string head = whole;
        if (outcome.rfind(head, 0) == 0 && outcome.ends_with(")")) {
            return outcome.substr(head.size(), outcome.size() - head.size() - 1);
        }
    }
    return outcome.rfind("fault", 0) == 0 ? std::string() : outcome;
}

ListSaid WhatTheListSaid(const LookupRun& run) {
    const auto said = [&run](const char* outcome) {
        return std::find(run.seen.begin(), run.seen.end(), outcome) != run.seen.end();
    };
    if (said("unfinished order")) return ListSaid::kListed;
    return said("no unfinished order") ? ListSaid::kAbsent : ListSaid::kNothing;
}

struct HeldBack {
    int inARow = 0;
    std::int64_t answeredUs = 0;
};

struct Tally {
    std::int64_t requests = 0;
    std::int64_t faultyAnswers = 0;
    std::int64_t ordersQueued = 0;
    std::map<std::string, std::int64_t> queuedPerSession;
    // Per task (each task has a session of its own): when the service first took an order,
    // and when order requests arrived.
    std::map<std::string, std::int64_t> firstOrderUs;
    std::map<std::string, std::vector<std::int64_t>> submissionsUs;
    // Arrivals of each once-per-attempt step, by step and page token.
    std::map<std::string, std::int64_t> stepArrivals;
    // The task's train, from the queue counts of its session.
    std::map<std::string, std::string> trainOfSession;
    // Per session the run of its latest queue entry; the earlier runs with lookups.
    std::map<std::string, LookupRun> openRuns;
    std::vector<LookupRun> runs;
    // Per worker (one per session and source address): the answers in a row that held its
    // source back, and when the last of them was ready.
    std::map<std::string, HeldBack> heldBack;
    std::int64_t heldBackAnswers = 0;
    std::int64_t queriesTooSoon = 0;
};

// An answer to a grab query that holds its source back: the service's busy or empty answer,
// the limit per address met, or a ban.
bool HoldsBack(const std::string& outcome) {
    return outcome.rfind("limited", 0) == 0 || outcome == "fault busy" ||
           outcome == "fault empty" || outcome == "fault ban";
}

// A grab query of a worker whose source was held back must wait out the hold-back: the
// shortest after the first such answer in a row, twice as long after each further one, up to
// a minute.
void CheckHoldBack(Tally& tally, const railsim::Event& query) {
    const std::string worker = query.session + " " + query.source;
    HeldBack& held = tally.heldBack[worker];
    if (held.inARow > 0) {
        const std::int64_t wait =
            std::min(kShortestHoldBackUs << std::min(held.inARow - 1, 8), kLongestHoldBackUs);
        if (query.timeUs - held.answeredUs < wait) ++tally.queriesTooSoon;
    }
    if (!HoldsBack(query.outcome)) {
        held.inARow = 0;
        return;
    }
    ++tally.heldBackAnswers;
    ++held.inARow;
    held.answeredUs = query.answeredUs;
}

void CloseRun(Tally& tally, const std::string& session) {
    const auto open = tally.openRuns.find(session);
    if (open == tally.openRuns.end()) return;
    if (!open->second.seen.empty()) tally.runs.push_back(std::move(open->second));
    tally.openRuns.erase(open);
}

// Order requests that a task sent after `us`.
std::int64_t SubmissionsAfter(const Tally& tally, const std::string& session, std::int64_t us) {
    const auto submissions = tally.submissionsUs.find(session);
    if (submissions == tally.submissionsUs.end()) return 0;
    return std::count_if(submissions->second.begin(), submissions->second.end(),
                         [&](std::int64_t at) { return at > us; });
}

// Order requests that a task sent after the service had taken an order for it. The service's
// own one-open-order rule is off in the soak, so only the engine can keep this at zero.
std::int64_t SubmissionsAfterAnOrder(const Tally& tally, const std::string& session) {
    const auto first = tally.firstOrderUs.find(session);
    return first == tally.firstOrderUs.end() ? 0 : SubmissionsAfter(tally, session, first->second);
}

// How a task ended, from its log.
struct TaskEnd {
    int successLines = 0;
    int manualLines = 0;
};

// Whether the task of `run` ended as what the list said asks: a success when it listed the
// order, a manual check when it never answered; polling on (a later order request, or no
// manual check at all) when it answered without it, after an entry the service never took.
bool EndedAsTheListSaid(const Tally& tally, const LookupRun& run, const TaskEnd& end) {
    const bool orderedAgain = SubmissionsAfter(tally, run.session, run.lastLookupUs) > 0;
    switch (WhatTheListSaid(run)) {
        case ListSaid::kListed:
            return end.successLines == 1 && end.manualLines == 0 && !orderedAgain;
        case ListSaid::kAbsent:
            return !run.entryTaken && (orderedAgain || end.manualLines == 0);
        case ListSaid::kNothing:
            return end.manualLines == 1 && end.successLines == 0 && !orderedAgain;
    }
    return false;
}

void Count(railgrab::testing::GrabScene& scene, Tally& tally) {
    // Taken and cleared in one step, so that the log stays small over a long soak and no
    // request goes uncounted.
    const std::vector<railsim::Event> events = scene.Sim().TakeEvents();
    for (const railsim::Event& event : events) {
        ++tally.requests;
        if (event.outcome.rfind("fault", 0) == 0) ++tally.faultyAnswers;
        if (std::find(kOnceEachAttempt.begin(), kOnceEachAttempt.end(), event.path) !=
            kOnceEachAttempt.end()) {
            ++tally.stepArrivals[event.path + " " + FormValue(event.body, "REPEAT_SUBMIT_TOKEN")];
        }
        if (event.path == "/otn/leftTicket/queryZ") CheckHoldBack(tally, event);
        if (event.path == "/otn/leftTicket/submitOrderRequest") {
            tally.submissionsUs[event.session].push_back(event.timeUs);
        }
        // An attempt's queue count opens its run: an entry that never reached the service
        // leaves no event of its own.
        if (event.path == kQueueCountPath) {
            tally.trainOfSession.emplace(event.session, FormValue(event.body, "stationTrainCode"));
            CloseRun(tally, event.session);
            tally.openRuns[event.session].session = event.session;
        }
        if (event.path == kConfirmPath && event.outcome.find("order taken") != std::string::npos) {
            tally.openRuns[event.session].entryTaken = true;
        }
        if (event.path == kUnpaidListPath) {
            LookupRun& run = tally.openRuns[event.session];
            run.session = event.session;
            run.seen.push_back(ReadableOutcome(event.outcome));
            run.lastLookupUs = event.timeUs;
        }
        if (event.path == kConfirmPath && event.outcome.find("order taken") != std::string::npos) {
            ++tally.ordersQueued;
            ++tally.queuedPerSession[event.session];
            const auto [first, added] = tally.firstOrderUs.emplace(event.session, event.timeUs);
            if (!added) first->second = std::min(first->second, event.timeUs);
        }
    }
}

}  // namespace

int main() {
    const int seconds = SoakSeconds();
    std::printf("soak: %d tasks x (1 direct + %d proxy workers) for %d s\n", kTasks,
                kProxyWorkersPerTask, seconds);

    GrabSceneOptions options;
    options.proxyCount = kProxies;
    options.queriesPerSecondLimit = kQueriesPerSecondLimit;
    options.banSeconds = kBanSeconds;
    options.proxyFaults = {{kGarbageProxy, "garbage"}};
    options.accounts = kTasks;  // one account, and so one session, per task
    options.oneOpenOrderPerAccount = false;
    options.queueSeconds = 1;
    options.requestTimeout = 15s;
    for (int task = 0; task < kTasks; ++task) {
        options.trains.push_back(railgrab::testing::RouteTrain(TrainOf(task), {{"二等座", 0}}));
    }
    GrabScene scene(options);

    std::vector<std::shared_ptr<RecordingHost>> hosts;
    std::vector<std::unique_ptr<railgrab::GrabEngine>> engines;
    std::vector<std::vector<railgrab::KeyedTripTask>> tasks;
    for (int task = 0; task < kTasks; ++task) {
        auto host = std::make_shared<RecordingHost>();
        tasks.push_back(railgrab::testing::KeyedTasks({scene.Task(TrainOf(task), {{"M"}, {"O"}})}));
        host->SetProxy(true, std::to_string(kProxyWorkersPerTask));
        railgrab::GrabTimings timings;
        timings.sessionCheckInterval = kSessionCheckInterval;
        engines.push_back(
            std::make_unique<railgrab::GrabEngine>(scene.LoggedInClient(task), host, timings));
        hosts.push_back(std::move(host));
    }
    scene.Sim().ClearEvents();

    // Task i gets its seats back at (i + 1) / (tasks + 2) of the run.
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::chrono::steady_clock::time_point> releases;
    for (int task = 0; task < kTasks; ++task) {
        const auto delay =
            std::chrono::milliseconds(std::int64_t{seconds} * 1000 * (task + 1) / (kTasks + 2));
        scene.SetSeats(TrainOf(task), "二等座", 3, delay);
        releases.push_back(started + delay);
    }
    for (std::size_t i = 0; i < engines.size(); ++i) engines[i]->StartGrabbing(tasks[i]);
    std::size_t armed = 0;
    bool silenced = false;

    std::mt19937 random(20261214);
    Tally tally;
    int faultsInjected = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const auto lapse = end - std::chrono::seconds(seconds) / 2;
    bool lapsed = false;
    for (int tick = 1; std::chrono::steady_clock::now() < end; ++tick) {
        std::this_thread::sleep_for(500ms);
        railsim::Fault fault;
        fault.kind = kFaultKinds[random() % kFaultKinds.size()];
        fault.milliseconds = 50 + static_cast<int>(random() % 1500);
        fault.message = "系统忙，请稍后重试";
        fault.count = 1 + static_cast<int>(random() % 5);
        // A ban is of one address: the machine's own or a proxy's (numbers 1 to kProxies
        // send from 127.0.0.11 on).
        if (fault.kind == "ban") {
            const int source = static_cast<int>(random() % (kProxies + 1));
            fault.source = source == 0 ? "127.0.0.1" : "127.0.0." + std::to_string(10 + source);
            fault.milliseconds = 1000 * kBanSeconds;
        }
        scene.Sim().InjectFault(kFaultPaths[random() % kFaultPaths.size()], fault);
        ++faultsInjected;
        const auto now = std::chrono::steady_clock::now();
        // A proxy stops answering a sixth into the run.
        if (!silenced && now >= started + std::chrono::seconds(seconds) / 6) {
            scene.Sim().SetProxyFaults({{kGarbageProxy, "garbage"}, {kSilentProxy, "silent"}});
            silenced = true;
        }
        // The faults of a coming release stay until its task has ordered.
        if (tick % 10 == 0 && (armed == 0 || now > releases[armed - 1] + 3s)) {
            scene.Sim().ClearFaults();
        }
        // The queue entry of the task whose seats come back next meets a fault, in turn one
        // that the service took the entry behind (its answer cut short), one that it never saw
        // (the connection reset), and one behind which the unpaid-order list does not answer
        // either: the three roads after an entry without a readable answer.
        if (armed < releases.size() && now + 500ms >= releases[armed]) {
            const int road = static_cast<int>(armed++ % 3);
            scene.Sim().InjectFault(kConfirmPath, {road == 1 ? "reset" : "truncate", 0, "", 1});
            if (road == 2) scene.Sim().InjectFault(kUnpaidListPath, {"reset", 0, "", 3});
            faultsInjected += road == 2 ? 2 : 1;
        }
        if (tick % 4 == 0) Count(scene, tally);
        if (!lapsed && std::chrono::steady_clock::now() >= lapse) {
            lapsed = scene.Sim().EndSessions("grabber" + std::to_string(kLapsedTask + 1)) > 0;
        }
    }

    // Stop everything and give the workers inside a request time to come back.
    for (auto& engine : engines) engine->StopAllWorkers();
    scene.Sim().ClearFaults();
    const auto bound = std::chrono::steady_clock::now() + 60s;
    int running = 0;
    do {
        running = 0;
        for (auto& engine : engines) running += engine->RunningWorkers();
        if (running > 0) std::this_thread::sleep_for(20ms);
    } while (running > 0 && std::chrono::steady_clock::now() < bound);
    Count(scene, tally);

    std::int64_t attempts = 0;
    int successLines = 0;
    int manualLines = 0;
    std::map<std::string, TaskEnd> endOfTrain;
    for (int task = 0; task < kTasks; ++task) {
        attempts += engines[task]->AttemptCount();
        TaskEnd& end = endOfTrain[TrainOf(task)];
        for (const std::string& line : hosts[task]->Log()) {
            end.successLines += line.rfind("购票成功!", 0) == 0;
            end.manualLines += line.rfind("请手动查看购票信息!", 0) == 0;
        }
        successLines += end.successLines;
        manualLines += end.manualLines;
    }
    while (!tally.openRuns.empty()) CloseRun(tally, tally.openRuns.begin()->first);
    const std::vector<std::string> lapsedLog = hosts[kLapsedTask]->Log();
    const auto lapseLines = std::count(lapsedLog.begin(), lapsedLog.end(), kLapseLine);
    std::map<std::string, int> ordersPerAccount;
    const nlohmann::json orders = scene.Sim().Orders();
    for (const auto& order : orders) ++ordersPerAccount[order.at("account").get<std::string>()];

    bool ok = running == 0;
    int droppedLines = 0;
    for (const auto& host : hosts) {
        for (const std::string& line : host->Log()) {
            droppedLines += line.find("已弃用") != std::string::npos;
        }
    }
    std::printf("answers holding a source back: %lld, proxies dropped: %d\n",
                static_cast<long long>(tally.heldBackAnswers), droppedLines);
    if (tally.queriesTooSoon > 0) {
        std::printf("FAIL: %lld grab queries came before their source's hold-back had passed\n",
                    static_cast<long long>(tally.queriesTooSoon));
        ok = false;
    }
    for (const auto& order : orders) {
        const auto end = endOfTrain.find(order.at("train").get<std::string>());
        if (end != endOfTrain.end() && end->second.successLines + end->second.manualLines == 0) {
            std::printf("FAIL: order %s has no line in its task's log\n",
                        order.at("sequenceNo").get<std::string>().c_str());
            ok = false;
        }
    }
    std::printf("requests made: %lld (grab queries %lld)\n", static_cast<long long>(tally.requests),
                static_cast<long long>(attempts));
    std::printf("faults injected: %d, faulty answers met: %lld\n", faultsInjected,
                static_cast<long long>(tally.faultyAnswers));
    std::printf(
        "orders placed: %zu (taken by the queue %lld), success lines %d, manual-check lines %d\n",
        orders.size(), static_cast<long long>(tally.ordersQueued), successLines, manualLines);
    for (const auto& [account, count] : ordersPerAccount) {
        if (count > 1) {
            std::printf("FAIL: account %s got %d orders\n", account.c_str(), count);
            ok = false;
        }
    }
    for (const auto& [session, count] : tally.queuedPerSession) {
        if (count > 1) {
            std::printf("FAIL: one task's session queued %lld orders\n",
                        static_cast<long long>(count));
            ok = false;
        }
        if (const std::int64_t after = SubmissionsAfterAnOrder(tally, session); after > 0) {
            std::printf("FAIL: a task sent %lld order requests after its order was taken\n",
                        static_cast<long long>(after));
            ok = false;
        }
    }
    for (const auto& [step, count] : tally.stepArrivals) {
        if (count > 1) {
            std::printf("FAIL: %s reached the service %lld times for one attempt\n", step.c_str(),
                        static_cast<long long>(count));
            ok = false;
        }
    }
    std::printf("order steps sent once per attempt: %zu arrivals checked\n",
                tally.stepArrivals.size());
    std::map<ListSaid, int> runsBySaid;
    for (const LookupRun& run : tally.runs) {
        ++runsBySaid[WhatTheListSaid(run)];
        const auto train = tally.trainOfSession.find(run.session);
        const TaskEnd end =
            train == tally.trainOfSession.end() ? TaskEnd{} : endOfTrain[train->second];
        if (!EndedAsTheListSaid(tally, run, end)) {
            std::printf(
                "FAIL: a queue entry without a readable answer (list said %d, entry %s) "
                "did not end its task as the list said\n",
                static_cast<int>(WhatTheListSaid(run)), run.entryTaken ? "taken" : "not taken");
            ok = false;
        }
    }
    std::printf(
        "queue entries without a readable answer: %zu (order listed %d, not listed %d, "
        "list unanswered %d)\n",
        tally.runs.size(), runsBySaid[ListSaid::kListed], runsBySaid[ListSaid::kAbsent],
        runsBySaid[ListSaid::kNothing]);
    std::printf("lapsed login told %lld times\n", static_cast<long long>(lapseLines));
    if (!lapsed || lapseLines != 1) {
        std::printf("FAIL: the lapsed login (%s) was told %lld times instead of once\n",
                    lapsed ? "ended" : "never ended", static_cast<long long>(lapseLines));
        ok = false;
    }
    if (running != 0) std::printf("FAIL: %d workers still running 60 s after the stop\n", running);
    std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
    return ok ? 0 : 1;
}
