// The keep-alive checks of the login against the simulated service: they go out on the direct
// address while workers run, and a lapse they find is told once. Label "threaded": also run
// under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/engine_fixture.h"

namespace railgrab {
namespace {

using namespace std::chrono_literals;
using namespace railgrab::testing;

constexpr auto kCheckInterval = 300ms;
constexpr const char* kLapseLine = "登录已失效，请重新登录\r\n";

GrabTimings HeartbeatTimings() {
    GrabTimings timings = TestTimings();
    timings.sessionCheckInterval = kCheckInterval;
    return timings;
}

// Two trains without tickets: the workers poll and never order, so every checkUser the
// service sees is a keep-alive check.
GrabSceneOptions TwoSoldOutTrains() {
    return SceneWith({RouteTrain("G1", {{"二等座", 0}}), RouteTrain("G2", {{"二等座", 0}})});
}

std::size_t ChecksSeen(const std::vector<railsim::Event>& events) {
    return EventsOf(events, kCheckUser).size();
}

// Two tasks with two proxy workers each: the checks come from the direct address only, one
// per interval for the whole engine (not one per task), and none once the workers stop.
TEST_F(GrabEngineTest, KeepAliveChecksGoDirectWhileWorkersRun) {
    Start(TwoSoldOutTrains(), HeartbeatTimings());
    scene_->Sim().ClearEvents();
    Launch({scene_->Task("G1", {{"O"}}), scene_->Task("G2", {{"O"}})}, true, "2");
    ASSERT_TRUE(WaitUntil([&] { return ChecksSeen(Events()) >= 6; })) << Describe(Events());

    const std::vector<railsim::Event> checks = EventsOf(Events(), kCheckUser);
    for (const railsim::Event& check : checks) {
        EXPECT_EQ(check.source, "127.0.0.1") << "a keep-alive check went through a proxy";
        EXPECT_EQ(check.outcome, "user checked");
    }
    // One schedule for both tasks: at most one check per interval between the first and the
    // last, give or take one for the way to the service.
    const std::chrono::microseconds span(checks.back().timeUs - checks.front().timeUs);
    EXPECT_LE(static_cast<std::int64_t>(checks.size()) - 1, span / kCheckInterval + 1)
        << checks.size() << " checks in " << span.count() << " us";
    EXPECT_EQ(host_->SessionExpiries(), 0);

    state_->registry.StopAllWorkers();
    ASSERT_TRUE(AllWorkersEnded());
    const std::size_t sent = ChecksSeen(Events());
    // Several intervals with no worker running.
    std::this_thread::sleep_for(5 * kCheckInterval);
    EXPECT_EQ(ChecksSeen(Events()), sent) << "a keep-alive check after the workers stopped";
}

// The service forgets the login while the workers wait for tickets: the next keep-alive check
// tells it, once, however many later checks and order attempts run into it.
TEST_F(GrabEngineTest, LapseFoundByAKeepAliveCheckIsToldOnce) {
    Start(TwoSoldOutTrains(), HeartbeatTimings());
    Launch({scene_->Task("G1", {{"O"}}), scene_->Task("G2", {{"O"}})});
    ASSERT_TRUE(WaitUntil([&] { return ChecksSeen(Events()) >= 1; }));
    EXPECT_EQ(host_->SessionExpiries(), 0) << "the login was still known";

    ASSERT_EQ(scene_->Sim().EndSessions("grabber1"), 1);
    ASSERT_TRUE(WaitUntil([&] { return host_->SessionExpiries() >= 1; })) << Describe(Events());
    // Tickets come back: the order attempts meet the same lapse as further checks do.
    scene_->SetSeats("G1", "二等座", 5);
    const std::size_t told = ChecksSeen(Events());
    ASSERT_TRUE(WaitUntil([&] { return ChecksSeen(Events()) >= told + 6; })) << Describe(Events());

    EXPECT_EQ(host_->SessionExpiries(), 1);
    const std::vector<std::string> log = host_->Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), kLapseLine), 1);
    EXPECT_TRUE(scene_->Sim().Orders().empty()) << "an order without a login";
}

}  // namespace
}  // namespace railgrab
