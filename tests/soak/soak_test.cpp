// Soak of the grab engine: ten tasks, each with its direct worker and thirty proxy workers
// (310 workers, each on its warm connection), poll the simulated service for a bounded time
// while faults are injected at random (connections reset, stalled, cut short and closed behind
// an answer among them), seats come back one task at a time and, half-way, the service forgets
// the login of the last task, whose keep-alive checks and order attempts must tell it once. Passes
// when nothing crashes, every worker ends after the stop, no task got more than one order, no task
// asked for another order once the service had taken one, and no order step that an attempt sends
// once reached the service twice for that attempt. Prints what it met.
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
    "*",
};
const std::vector<std::string> kFaultKinds = {"latency",  "stall", "reset",     "http500",
                                              "truncate", "close", "malformed", "message",
                                              "busy",     "empty"};

// The order steps that one attempt (one order page, named by its REPEAT_SUBMIT_TOKEN) sends
// once: a second arrival is a request sent again after its connection ended.
const std::vector<std::string> kOnceEachAttempt = {
    "/otn/confirmPassenger/checkOrderInfo",
    "/otn/confirmPassenger/confirmSingleForQueue",
    "/otn/confirmPassenger/resultOrderForDcQueue",
};

std::string PageTokenOf(const std::string& body) {
    static const std::string kName = "REPEAT_SUBMIT_TOKEN=";
    const std::size_t start = body.find(kName);
    if (start == std::string::npos) return "";
    const std::size_t from = start + kName.size();
    return body.substr(from, body.find('&', from) - from);
}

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
};

// Order requests that a task sent after the service had taken an order for it. The service's
// own one-open-order rule is off in the soak, so only the engine can keep this at zero.
std::int64_t SubmissionsAfterAnOrder(const Tally& tally, const std::string& session) {
    const auto first = tally.firstOrderUs.find(session);
    const auto submissions = tally.submissionsUs.find(session);
    if (first == tally.firstOrderUs.end() || submissions == tally.submissionsUs.end()) return 0;
    return std::count_if(submissions->second.begin(), submissions->second.end(),
                         [&](std::int64_t us) { return us > first->second; });
}

void Count(railgrab::testing::GrabScene& scene, Tally& tally) {
    // Taken and cleared in one go so that the log stays small over a long soak; requests
    // that arrive in between are not counted, which only makes the figure a lower bound.
    const std::vector<railsim::Event> events = scene.Sim().Events();
    scene.Sim().ClearEvents();
    for (const railsim::Event& event : events) {
        ++tally.requests;
        if (event.outcome.rfind("fault", 0) == 0) ++tally.faultyAnswers;
        if (std::find(kOnceEachAttempt.begin(), kOnceEachAttempt.end(), event.path) !=
            kOnceEachAttempt.end()) {
            ++tally.stepArrivals[event.path + " " + PageTokenOf(event.body)];
        }
        if (event.path == "/otn/leftTicket/submitOrderRequest") {
            tally.submissionsUs[event.session].push_back(event.timeUs);
        }
        if (event.path == "/otn/confirmPassenger/confirmSingleForQueue" &&
            event.outcome.find("order taken") != std::string::npos) {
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
    options.proxyCount = kProxyWorkersPerTask;
    options.accounts = kTasks;  // one account, and so one session, per task
    options.oneOpenOrderPerAccount = false;
    options.queueSeconds = 1;
    options.requestTimeout = 15s;
    for (int task = 0; task < kTasks; ++task) {
        options.trains.push_back(railgrab::testing::SceneTrain(TrainOf(task), {{"二等座", 0}}));
    }
    GrabScene scene(options);

    std::vector<std::shared_ptr<RecordingHost>> hosts;
    std::vector<std::unique_ptr<railgrab::GrabEngine>> engines;
    for (int task = 0; task < kTasks; ++task) {
        auto host = std::make_shared<RecordingHost>();
        host->SetRows({scene.TaskRow(TrainOf(task), "一等座| ,二等座| ,")});
        host->SetProxy(true, std::to_string(kProxyWorkersPerTask));
        railgrab::GrabTimings timings;
        timings.sessionCheckInterval = kSessionCheckInterval;
        engines.push_back(
            std::make_unique<railgrab::GrabEngine>(scene.LoggedInClient(task), host, timings));
        hosts.push_back(std::move(host));
    }
    scene.Sim().ClearEvents();

    // Task i gets its seats back at (i + 1) / (tasks + 2) of the run.
    for (int task = 0; task < kTasks; ++task) {
        const auto delay =
            std::chrono::milliseconds(std::int64_t{seconds} * 1000 * (task + 1) / (kTasks + 2));
        scene.SetSeats(TrainOf(task), "二等座", 3, delay);
    }
    for (auto& engine : engines) engine->StartGrabbing();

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
        scene.Sim().InjectFault(kFaultPaths[random() % kFaultPaths.size()], fault);
        ++faultsInjected;
        if (tick % 10 == 0) scene.Sim().ClearFaults();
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
    for (int task = 0; task < kTasks; ++task) {
        attempts += engines[task]->AttemptCount();
        for (const std::string& line : hosts[task]->Log()) {
            successLines += line.rfind("购票成功!", 0) == 0;
            manualLines += line.rfind("请手动查看购票信息!", 0) == 0;
        }
    }
    const std::vector<std::string> lapsedLog = hosts[kLapsedTask]->Log();
    const auto lapseLines = std::count(lapsedLog.begin(), lapsedLog.end(), kLapseLine);
    std::map<std::string, int> ordersPerAccount;
    const nlohmann::json orders = scene.Sim().Orders();
    for (const auto& order : orders) ++ordersPerAccount[order.at("account").get<std::string>()];

    bool ok = running == 0;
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
