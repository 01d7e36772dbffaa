#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace railgrab {

struct CallPoolState;

// Threads for calls that block: a service call may wait up to 30 s for its answer, so a call
// is given a thread of its own while the pool has room, instead of queueing behind calls that
// wait for the network. Threads are started on demand, end after 30 s without work, and are
// never waited for: neither the pool's destructor nor the end of the program waits for a call
// that is still inside a request. The calls share one warm connection (WarmConnection): one
// exchange at a time uses it, and one that finds it busy opens a connection of its own.
class CallPool {
  public:
    explicit CallPool(int maxThreads);
    // Tells idle threads to end and drops calls that have not started; returns at once.
    ~CallPool();
    CallPool(const CallPool&) = delete;
    CallPool& operator=(const CallPool&) = delete;

    // Runs `call` on a pool thread: at once when a thread is idle or can be started, else when
    // a busy thread is done. When the pool has no thread and none can be started, `call` is
    // dropped, the failure is written to stderr and false comes back.
    bool Start(std::function<void()> call);

  private:
    std::shared_ptr<CallPoolState> state_;  // shared with the threads, so it outlives the pool
};

// Tests: from now on every pool thread waits `delay` after a call has returned before it lets
// go of what the call holds, as a thread of a loaded machine may. Any thread.
void DelayCallReleasesForTesting(std::chrono::milliseconds delay);

}  // namespace railgrab
