#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <stop_token>

#include "grab/attempt_counter.h"
#include "grab/grab_host.h"
#include "grab/grab_timings.h"
#include "grab/machine_clocks.h"
#include "grab/proxy_health.h"
#include "grab/session_heartbeat.h"
#include "grab/source_pace.h"
#include "grab/worker_registry.h"
#include "service/service_client.h"

namespace railgrab {

// Everything a launcher or worker thread uses. Each of those threads holds a shared_ptr to
// it, and it holds the client and the host the same way, so a worker still inside a request
// when the window closes and the engine goes away finds all of them alive.
struct EngineState {
    EngineState(std::shared_ptr<ServiceClient> serviceClient, std::shared_ptr<GrabHost> grabHost,
                GrabTimings grabTimings, MachineClocks machineClocks = {})
        : client(std::move(serviceClient)),
          host(std::move(grabHost)),
          timings(grabTimings),
          clocks(std::move(machineClocks)),
          heartbeat(grabTimings.sessionCheckInterval),
          directPace(timings.cyclePause, timings.longestHoldBack, timings.directQueryGap),
          proxyHealth(client->Proxies, timings.proxyRefetchGap, timings.droppedProxyRest) {}

    const std::shared_ptr<ServiceClient> client;
    const std::shared_ptr<GrabHost> host;
    const GrabTimings timings;
    const MachineClocks clocks;  // what a timed start waits with
    SessionHeartbeat heartbeat;  // the keep-alive checks of the login, sent by direct workers
    // The machine's own address, shared by the direct workers of every task.
    SourcePace directPace;
    ProxyHealth proxyHealth;

    WorkerRegistry registry;
    AttemptCounter attempts;
    std::atomic<int> nextWorkerId{0};
    std::atomic<int> runningWorkers{0};
    // Stops a timed start still waiting for its moment; a stop of every worker replaces it
    // and raises the registry's stop generation under the same lock (see TakeLaunchTicket).
    std::mutex launchMutex;
    std::stop_source launchStop;
    // Timed starts whose threads still wait for their moment or are launching.
    std::atomic<int> waitingTimedStarts{0};
    // The login (ServiceClient::Logins) whose expiry has been told; none at first.
    std::atomic<std::uint64_t> expiredLogin{std::numeric_limits<std::uint64_t>::max()};
};

}  // namespace railgrab
