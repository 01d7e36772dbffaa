#include "grab/task_status.h"

#include <optional>

#include "grab/grab_host.h"
#include "transport/date_time.h"

namespace railgrab {
namespace {

std::string QueryFailureText(const StepResult& result) {
    switch (result.outcome) {
        case StepOutcome::kNoAnswer:
            return "网络错误";
        case StepOutcome::kBusy:
            return "查询过于频繁";
        case StepOutcome::kNotLoggedIn:
            return "未登录";
        case StepOutcome::kNoResult:
            return "未找到该车次";
        case StepOutcome::kNotSent:
            return "代理不存在";
        case StepOutcome::kOk:
        case StepOutcome::kRefused:
        case StepOutcome::kUnreadable:
        case StepOutcome::kBadCaptcha:
            break;
    }
    return result.message;
}

}  // namespace

TaskStatus::TaskStatus(Clock clock) : clock_(std::move(clock)) {}

void TaskStatus::Show(GrabHost& host, std::uint64_t key, const std::string& text) {
    lastShown_ = clock_();
    shownAny_ = true;
    host.ShowTaskStatus(key, text);
}

bool TaskStatus::ShowProgress(GrabHost& host, std::uint64_t key,
                              const std::function<std::string()>& text) {
    const std::lock_guard lock(mutex_);
    if (phase_ != Phase::kPolling) return false;
    if (shownAny_ && clock_() - lastShown_ < kStatusGap) return false;
    Show(host, key, text());
    return true;
}

bool TaskStatus::ShowOrdering(GrabHost& host, std::uint64_t key, const std::string& text) {
    const std::lock_guard lock(mutex_);
    if (phase_ == Phase::kStopped || phase_ == Phase::kOutcome) return false;
    phase_ = Phase::kOrdering;
    Show(host, key, text);
    return true;
}

void TaskStatus::OrderEnded() {
    const std::lock_guard lock(mutex_);
    if (phase_ == Phase::kOrdering) phase_ = Phase::kPolling;
}

bool TaskStatus::ShowStopped(GrabHost& host, std::uint64_t key) {
    const std::lock_guard lock(mutex_);
    if (phase_ == Phase::kStopped || phase_ == Phase::kOutcome) return false;
    phase_ = Phase::kStopped;
    Show(host, key, kStoppedStatus);
    return true;
}

void TaskStatus::ShowOutcome(GrabHost& host, std::uint64_t key, const std::string& text) {
    const std::lock_guard lock(mutex_);
    phase_ = Phase::kOutcome;
    Show(host, key, text);
}

std::string QueryingStatus(std::int64_t attempts, const std::string& time) {
    return "查询中 第" + std::to_string(attempts) + "次 " + time;
}

std::string OrderingStatus(std::string_view className) {
    return "有票，下单中（" + std::string(className) + "）";
}

std::string QueryFailureStatus(const StepResult& result, const std::string& time) {
    return QueryFailureText(result) + " " + time;
}

std::string TimeOfDayNow() {
    return FormatDateTime(std::nullopt, DateTimePart::kTimeOfDay);
}

}  // namespace railgrab
