#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "grab/attempt_counter.h"
#include "grab/grab_host.h"
#include "grab/grab_timings.h"
#include "grab/worker_registry.h"
#include "service/service_client.h"

namespace railgrab {

// Everything a launcher or worker thread uses. Each of those threads holds a shared_ptr to
// it, and it holds the client and the host the same way, so a worker still inside a request
// when the window closes and the engine goes away finds all of them alive.
struct EngineState {
    EngineState(std::shared_ptr<ServiceClient> serviceClient, std::shared_ptr<GrabHost> grabHost,
                GrabTimings grabTimings)
        : client(std::move(serviceClient)), host(std::move(grabHost)), timings(grabTimings) {}

    const std::shared_ptr<ServiceClient> client;
    const std::shared_ptr<GrabHost> host;
    const GrabTimings timings;

    WorkerRegistry registry;
    AttemptCounter attempts;
    std::atomic<int> nextWorkerId{0};
    std::atomic<int> runningWorkers{0};

    // One lock per task (grab-list row): the workers of a task place their orders one at a
    // time, and each checks its stop flag once it holds the lock, so when one of them has
    // ordered, the others see the stop and never send a second order for the same passenger.
    std::shared_ptr<std::mutex> OrderLockOfRow(int rowIndex) {
        const std::lock_guard lock(orderLocksMutex_);
        auto& entry = orderLocks_[rowIndex];
        if (!entry) entry = std::make_shared<std::mutex>();
        return entry;
    }

  private:
    std::mutex orderLocksMutex_;
    std::map<int, std::shared_ptr<std::mutex>> orderLocks_;
};

}  // namespace railgrab
