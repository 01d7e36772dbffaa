#include "grab/source_pace.h"

#include <algorithm>

namespace railgrab {

SourcePace::SourcePace(std::chrono::milliseconds cyclePause,
                       std::chrono::milliseconds longestHoldBack,
                       std::chrono::milliseconds queryGap)
    : cyclePause_(cyclePause), longestHoldBack_(longestHoldBack), queryGap_(queryGap) {}

SourcePace::Clock::time_point SourcePace::TakeQueryMoment(Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    Clock::time_point moment = std::max(now, heldUntil_);
    if (queried_) moment = std::max(moment, lastMoment_ + queryGap_);
    lastMoment_ = moment;
    queried_ = true;
    return moment;
}

std::chrono::milliseconds SourcePace::HeldBack(Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    const std::chrono::milliseconds from = holdBack_.count() > 0 ? holdBack_ : cyclePause_;
    holdBack_ = std::min(from * 2, longestHoldBack_);
    heldUntil_ = std::max(heldUntil_, now + holdBack_);
    return holdBack_;
}

void SourcePace::Answered() {
    const std::lock_guard lock(mutex_);
    holdBack_ = std::chrono::milliseconds(0);
}

}  // namespace railgrab
