#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "service/step_result.h"

namespace railgrab {

class GrabHost;

// What one task's 状态 cell says, and when it may change. However many workers a task runs,
// the cell changes at most once per kStatusGap with their progress; the end of the task
// (购票成功, 请手动查看, 已停止) is always shown and nothing but a later outcome replaces it,
// so a worker answering late never paints over how the task ended. Shows happen under the
// task's own lock, so the host sees them in the order they were decided. Any thread.
class TaskStatus {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kStatusGap{100};

    explicit TaskStatus(Clock clock = [] { return std::chrono::steady_clock::now(); });

    // A query's answer (查询中 or a failure): dropped while an order runs, after the end, or
    // within kStatusGap of the last change. True when shown. The text is made only when it is
    // shown: most of a task's answers come within kStatusGap of the last change.
    bool ShowProgress(GrabHost& host, std::uint64_t key, const std::function<std::string()>& text);
    // 有票，下单中: always shown unless the task has ended; query answers wait until
    // OrderEnded.
    bool ShowOrdering(GrabHost& host, std::uint64_t key, const std::string& text);
    void OrderEnded();
    // 已停止: shown unless the task ended with an outcome.
    bool ShowStopped(GrabHost& host, std::uint64_t key);
    // 购票成功 or 请手动查看: always shown.
    void ShowOutcome(GrabHost& host, std::uint64_t key, const std::string& text);

  private:
    enum class Phase { kPolling, kOrdering, kStopped, kOutcome };
    void Show(GrabHost& host, std::uint64_t key, const std::string& text);

    const Clock clock_;
    std::mutex mutex_;
    Phase phase_ = Phase::kPolling;
    bool shownAny_ = false;
    std::chrono::steady_clock::time_point lastShown_{};
};

// The cell texts. `time` is the wall-clock time of the answer as "HH:mm:ss".
std::string QueryingStatus(std::int64_t attempts, const std::string& time);
std::string OrderingStatus(std::string_view className);
// A failed grab query's result (see ServiceClient::QueryTicketsForGrab) told plainly; not for
// the answers that hold a source back (busy, empty, none).
std::string QueryFailureStatus(const StepResult& result, const std::string& time);
inline constexpr const char* kStoppedStatus = "已停止";
inline constexpr const char* kBoughtStatus = "购票成功";
inline constexpr const char* kManualCheckStatus = "请手动查看";

// The local time of day now, "HH:mm:ss".
std::string TimeOfDayNow();

}  // namespace railgrab
