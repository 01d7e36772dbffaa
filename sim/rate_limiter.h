#pragma once
// Per-address query limit: more than N queries within one second from one address get the
// busy answer, and with a ban period every query from it does for that long.

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace railsim {

class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    // Whether a query from `source` now may pass. `limit` 0 means no limit.
    bool Allow(const std::string& source, int limit, int banSeconds, Clock::time_point now);
    void Ban(const std::string& source, Clock::time_point until);
    void Reset();

  private:
    struct Source {
        std::deque<Clock::time_point> recent;
        Clock::time_point bannedUntil{};
    };
    std::mutex mutex_;
    std::map<std::string, Source> sources_;
};

}  // namespace railsim
