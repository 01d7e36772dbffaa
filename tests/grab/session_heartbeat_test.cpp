// The schedule of the keep-alive checks: when a check is due, and that one caller sends it
// however many direct workers find it due at once. Built and run under ThreadSanitizer as well
// (label "threaded").
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "grab/session_heartbeat.h"

namespace railgrab {
namespace {

using namespace std::chrono_literals;
using Clock = SessionHeartbeat::Clock;

TEST(SessionHeartbeat, ComesAnIntervalAfterALaunchAndKeepsItsRhythmOverLaterLaunches) {
    SessionHeartbeat heartbeat(300s);
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(heartbeat.Claim(start + 3000s)) << "no check before a launch";
    heartbeat.Arm(start);
    EXPECT_FALSE(heartbeat.Claim(start)) << "a launch never opens with a check";
    EXPECT_FALSE(heartbeat.Claim(start + 299s));
    // A second launch while the first one's workers run leaves the check where it was.
    heartbeat.Arm(start + 200s);
    EXPECT_TRUE(heartbeat.Claim(start + 300s));
    EXPECT_FALSE(heartbeat.Claim(start + 300s)) << "one check per interval";
    EXPECT_FALSE(heartbeat.Claim(start + 599s));
    EXPECT_TRUE(heartbeat.Claim(start + 600s));
    // Nobody claimed the check due at 900 s (the workers had stopped): a launch at 2000 s
    // starts a new rhythm instead of sending that old check at once.
    heartbeat.Arm(start + 2000s);
    EXPECT_FALSE(heartbeat.Claim(start + 2000s));
    EXPECT_TRUE(heartbeat.Claim(start + 2300s));
}

TEST(SessionHeartbeat, OneOfManyWorkersFindingItDueSendsIt) {
    SessionHeartbeat heartbeat(1s);
    const Clock::time_point start = Clock::now();
    heartbeat.Arm(start);
    constexpr int kWorkers = 16;
    constexpr int kRounds = 50;
    // The moments at which each worker won the check.
    std::vector<std::vector<Clock::time_point>> won(kWorkers);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&heartbeat, &mine = won[w], start] {
            // Every worker looks at the same moments, each a whole interval after the last.
            for (int round = 1; round <= kRounds; ++round) {
                const Clock::time_point now = start + round * 1s;
                if (heartbeat.Claim(now)) mine.push_back(now);
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    std::vector<Clock::time_point> checks;
    for (const auto& mine : won) checks.insert(checks.end(), mine.begin(), mine.end());
    std::sort(checks.begin(), checks.end());
    ASSERT_FALSE(checks.empty());
    for (std::size_t i = 1; i < checks.size(); ++i) {
        EXPECT_GE(checks[i] - checks[i - 1], 1s) << "two checks within one interval";
    }
}

}  // namespace
}  // namespace railgrab
