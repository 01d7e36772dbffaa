/*
 * Keeps, under one mutex, each source's passed queries of the last second and the end of its ban;
 * the ban is tested before the limit, so it holds even when the limit is 0.
 */
#include "rate_limiter.h"

namespace railsim {

bool RateLimiter::Allow(const std::string& source, int limit, int banSeconds,
                        Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    Source& s = sources_[source];
    if (now < s.bannedUntil) return false;
    if (limit <= 0) return true;
    while (!s.recent.empty() && now - s.recent.front() >= std::chrono::seconds(1)) {
        s.recent.pop_front();
    }
    // With limit 2, passes at 0.0 s and 0.4 s refuse a query at 0.9 s. Refused queries are not
    // recorded, so without a ban one at 1.0 s passes again.
    if (static_cast<int>(s.recent.size()) >= limit) {
        if (banSeconds > 0) s.bannedUntil = now + std::chrono::seconds(banSeconds);
        return false;
    }
    s.recent.push_back(now);
    return true;
}

void RateLimiter::Ban(const std::string& source, Clock::time_point until) {
    const std::lock_guard lock(mutex_);
    sources_[source].bannedUntil = until;
}

void RateLimiter::Reset() {
    const std::lock_guard lock(mutex_);
    sources_.clear();
}

}  // namespace railsim
