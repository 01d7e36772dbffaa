// The 状态 cell's rule on a clock the test moves: progress at most once per 100 ms however
// many workers report, an order shown at once, and the end of a task never dropped or
// painted over.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "grab/task_status.h"
#include "support/grab_scene.h"

namespace railgrab {
namespace {

using namespace std::chrono_literals;
using railgrab::testing::RecordingHost;

class TaskStatusTest : public ::testing::Test {
  protected:
    std::chrono::steady_clock::time_point now_{};
    RecordingHost host_;
    TaskStatus status_{[this] { return now_; }};
};

TEST_F(TaskStatusTest, ThirtyOneWorkersChangeTheCellTenTimesASecond) {
    int shown = 0;
    for (int ms = 0; ms < 1000; ++ms) {
        now_ = std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(ms);
        for (int worker = 0; worker < 31; ++worker) {
            shown += status_.ShowProgress(
                host_, 7, [&] { return QueryingStatus(ms * 31 + worker, "10:00:00"); });
        }
    }
    EXPECT_EQ(shown, 10);
    EXPECT_EQ(host_.StatusesOf(7).size(), 10u);
}

TEST_F(TaskStatusTest, OrderAndEndAreShownAndNotPaintedOver) {
    const auto at = [&](int ms) {
        now_ = std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(ms);
    };
    at(0);
    EXPECT_TRUE(status_.ShowProgress(host_, 1, [] { return std::string("a"); }));
    at(10);
    EXPECT_TRUE(status_.ShowOrdering(host_, 1, OrderingStatus("二等座")));  // within the gap
    at(500);
    EXPECT_FALSE(status_.ShowProgress(host_, 1, [] { return std::string("b"); }))
        << "the order runs";
    status_.OrderEnded();
    EXPECT_TRUE(status_.ShowProgress(host_, 1, [] { return std::string("c"); }));
    at(510);
    EXPECT_TRUE(status_.ShowStopped(host_, 1));  // within the gap
    EXPECT_FALSE(status_.ShowStopped(host_, 1));
    at(1000);
    EXPECT_FALSE(status_.ShowProgress(host_, 1, [] { return std::string("d"); }))
        << "a late answer after the stop";
    EXPECT_FALSE(status_.ShowOrdering(host_, 1, "e"));
    // An order that was running when the user stopped may still have bought the ticket.
    status_.ShowOutcome(host_, 1, kBoughtStatus);
    EXPECT_FALSE(status_.ShowStopped(host_, 1));
    EXPECT_FALSE(status_.ShowProgress(host_, 1, [] { return std::string("f"); }));
    EXPECT_EQ(host_.StatusesOf(1),
              (std::vector<std::string>{"a", "有票，下单中（二等座）", "c", "已停止", "购票成功"}));
}

}  // namespace
}  // namespace railgrab
