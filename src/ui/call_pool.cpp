#include "ui/call_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "transport/warm_connection.h"

namespace railgrab {
namespace {

constexpr auto kIdleExpiry = std::chrono::seconds(30);

std::atomic<std::chrono::milliseconds::rep> releaseDelayMs{0};

}  // namespace

struct CallPoolState {
    explicit CallPoolState(int max) : maxThreads(max) {}

    const int maxThreads;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> calls;  // guarded by mutex, as are the counts below
    int threads = 0;
    int idle = 0;
    bool closing = false;
    // The window's calls take turns on one kept connection to the service.
    WarmConnection connection;
};

namespace {

void Serve(const std::shared_ptr<CallPoolState>& state) {
    const UseWarmConnection warm(state->connection);
    std::unique_lock lock(state->mutex);
    for (;;) {
        ++state->idle;
        state->wake.wait_for(lock, kIdleExpiry,
                             [&] { return !state->calls.empty() || state->closing; });
        --state->idle;
        if (state->calls.empty()) {  // idle too long, or the pool is gone
            --state->threads;
            return;
        }
        std::function<void()> call = std::move(state->calls.front());
        state->calls.pop_front();
        lock.unlock();
        call();
        if (const auto delay = releaseDelayMs.load(); delay > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        }
        call = nullptr;  // what the call holds goes here, outside the lock
        lock.lock();
    }
}

}  // namespace

CallPool::CallPool(int maxThreads) : state_(std::make_shared<CallPoolState>(maxThreads)) {}

CallPool::~CallPool() {
    const std::lock_guard lock(state_->mutex);
    state_->closing = true;
    state_->calls.clear();
    state_->wake.notify_all();
}

bool CallPool::Start(std::function<void()> call) {
    const std::lock_guard lock(state_->mutex);
    state_->calls.push_back(std::move(call));
    if (state_->idle >= static_cast<int>(state_->calls.size())) {
        state_->wake.notify_one();
        return true;
    }
    if (state_->threads >= state_->maxThreads) return true;
    try {
        // Detached, so that nothing ever waits for a call inside a request; the thread holds
        // the state itself.
        std::thread([state = state_] { Serve(state); }).detach();
        ++state_->threads;
    } catch (const std::system_error& error) {
        if (state_->threads > 0) return true;  // a busy thread takes the call when it is done
        state_->calls.pop_back();
        std::fprintf(stderr, "后台线程无法启动（%s），该操作未执行\n", error.what());
        return false;
    }
    return true;
}

void DelayCallReleasesForTesting(std::chrono::milliseconds delay) {
    releaseDelayMs = delay.count();
}

}  // namespace railgrab
