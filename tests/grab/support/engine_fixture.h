#pragma once
// The engine tests' fixture: a simulated service, a recording window and an engine state with
// short pauses, plus the paths and log lines the tests look for.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "grab/engine_state.h"
#include "grab/grab_launcher.h"
#include "support/grab_scene.h"

namespace railgrab::testing {

inline constexpr const char* kQuery = "/otn/leftTicket/queryZ";
inline constexpr const char* kCheckUser = "/otn/login/checkUser";
inline constexpr const char* kSubmit = "/otn/leftTicket/submitOrderRequest";
inline constexpr const char* kOrderPage = "/otn/confirmPassenger/initDc";
inline constexpr const char* kCheckOrder = "/otn/confirmPassenger/checkOrderInfo";
inline constexpr const char* kQueueCount = "/otn/confirmPassenger/getQueueCount";
inline constexpr const char* kConfirm = "/otn/confirmPassenger/confirmSingleForQueue";
inline constexpr const char* kWaitTime = "/otn/confirmPassenger/queryOrderWaitTime";
inline constexpr const char* kResult = "/otn/confirmPassenger/resultOrderForDcQueue";
inline constexpr const char* kUnpaidList = "/otn/queryOrder/queryMyOrderNoComplete";
inline constexpr const char* kSuccessLine = "购票成功!日期：";
inline constexpr const char* kManualLine = "请手动查看购票信息!日期：";

// Short pauses keep the tests quick; the program's values are the defaults.
inline GrabTimings TestTimings() {
    using std::chrono::milliseconds;
    // Named, so that a pause added to GrabTimings cannot shift the others.
    return {.failedQueryPause = milliseconds(100),
            .cyclePause = milliseconds(100),
            .orderNumberWait = milliseconds(50),
            .launchPause = milliseconds(1),
            .orderLookupPause = milliseconds(50),
            .longestHoldBack = milliseconds(800),
            .directQueryGap = milliseconds(100),
            .proxyRefetchGap = milliseconds(60000)};
}

inline GrabSceneOptions SceneWith(std::vector<railsim::Train> trains) {
    GrabSceneOptions options;
    options.trains = std::move(trains);
    return options;
}

class GrabEngineTest : public ::testing::Test {
  protected:
    void Start(GrabSceneOptions options, GrabTimings timings = TestTimings()) {
        scene_ = std::make_unique<GrabScene>(std::move(options));
        host_ = std::make_shared<RecordingHost>();
        state_ = std::make_shared<EngineState>(scene_->Client(), host_, timings);
    }

    // Runs the launcher on this thread, then clears the log of login and set-up requests
    // only if asked to (events before the launch are never part of a check).
    std::vector<std::shared_ptr<Worker>> Launch(std::vector<TripTask> tasks, bool proxies = false,
                                                std::string count = "0") {
        host_->SetProxy(proxies, std::move(count));
        return StartGrabbing(state_, state_->registry.Generation(), KeyedTasks(std::move(tasks)));
    }

    // An engine of its own on the scene's account `account`, grabbing `task`: for table rows
    // that must not share a login (a row may leave an order or a lapsed session behind).
    struct OwnEngine {
        std::shared_ptr<RecordingHost> host;
        std::shared_ptr<EngineState> state;
        std::vector<KeyedTripTask> tasks;
    };
    OwnEngine EngineOnAccount(int account, TripTask task) const {
        OwnEngine engine{std::make_shared<RecordingHost>(), nullptr, KeyedTasks({std::move(task)})};
        engine.state = std::make_shared<EngineState>(scene_->LoggedInClient(account), engine.host,
                                                     TestTimings());
        return engine;
    }

    // An engine of its own on account `account` grabbing G1 for 二等座, else 一等座, with its
    // direct worker and two proxy workers, started with only `faults` in place and the event
    // log cleared. `workers` receives how many workers started.
    using PathFault = std::pair<const char*, railsim::Fault>;
    OwnEngine GrabWithFaults(int account, const std::vector<PathFault>& faults,
                             std::size_t& workers) const {
        OwnEngine engine = EngineOnAccount(account, scene_->Task("G1", {{"O"}, {"M"}}));
        engine.host->SetProxy(true, "2");
        scene_->Sim().ClearFaults();
        for (const auto& [path, fault] : faults) scene_->Sim().InjectFault(path, fault);
        scene_->Sim().ClearEvents();
        workers =
            StartGrabbing(engine.state, engine.state->registry.Generation(), engine.tasks).size();
        return engine;
    }

    bool AllWorkersEnded() {
        return WaitUntil([&] { return state_->runningWorkers.load() == 0; },
                         std::chrono::seconds(30));
    }

    void TearDown() override {
        if (state_) {
            state_->registry.StopAllWorkers();
            EXPECT_TRUE(AllWorkersEnded());
        }
    }

    std::vector<railsim::Event> Events() const { return scene_->Sim().Events(); }

    std::unique_ptr<GrabScene> scene_;
    std::shared_ptr<RecordingHost> host_;
    std::shared_ptr<EngineState> state_;
};

}  // namespace railgrab::testing
