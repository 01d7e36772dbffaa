#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "service/service_client.h"
#include "support/grab_scene.h"

namespace railgrab::bench {

// One release of second-class seats on G1 to a task that polls for them through `client`:
// the task starts on a sold-out train, the seats appear after `release`, and the round ends
// when the task has bought. Gives the time in ms from the service sending the answer that
// showed the tickets to the arrival of the first order request, or nothing when the round did
// not buy or its events are incomplete.
std::optional<double> ReactionAfterRelease(testing::GrabScene& scene,
                                           std::shared_ptr<ServiceClient> client,
                                           std::chrono::milliseconds release);

}  // namespace railgrab::bench
