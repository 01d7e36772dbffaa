#pragma once

#include <memory>

#include "grab/grab_host.h"
#include "grab/grab_timings.h"
#include "service/service_client.h"

namespace railgrab {

// The window-facing entry of the grab engine. The grab helper owns the implementation;
// this is the surface the UI uses.
class GrabEngine {
  public:
    // The caller keeps `client` and `host` alive until the process ends (workers are never
    // waited for); prefer the shared form, which lets every worker hold them itself.
    GrabEngine(ServiceClient& client, GrabHost& host);
    GrabEngine(std::shared_ptr<ServiceClient> client, std::shared_ptr<GrabHost> host,
               GrabTimings timings = {});
    ~GrabEngine();  // stops all workers without waiting; see the implementation
    GrabEngine(const GrabEngine&) = delete;
    GrabEngine& operator=(const GrabEngine&) = delete;

    // Start button: runs the launcher on a new thread and returns at once.
    void StartGrabbing();
    // Stop button and exit: sets every registered worker's stop flag, empties the lists,
    // raises the stop generation. Never waits for a worker.
    void StopAllWorkers();
    // Total grab queries made since start.
    std::int64_t AttemptCount() const;
    // Worker threads that have not returned yet (tests and benchmarks wait on it).
    int RunningWorkers() const;

  private:
    struct State;
    std::shared_ptr<State> state_;  // shared with the threads, so it outlives the engine
};

// The check box rule for proxy grabbing: the message to show (empty when the count is
// accepted) for the count text; the caller unticks the box when a message comes back.
std::string ProxyCountMessage(const std::string& countText);

}  // namespace railgrab
