#pragma once

#include <chrono>

namespace railgrab {

// The fixed pauses of grabbing. The program uses these values; tests shorten them.
struct GrabTimings {
    std::chrono::milliseconds failedQueryPause{2000};  // after a failed grab query
    std::chrono::milliseconds cyclePause{1000};        // after a cycle without an order
    std::chrono::milliseconds orderNumberWait{2000};   // after an empty order-number answer
    std::chrono::milliseconds launchPause{1};          // after each worker start
    // Between the unpaid-order lookups after a queue entry without a readable answer.
    std::chrono::milliseconds orderLookupPause{1000};
    // Between keep-alive checks of the login while workers run.
    std::chrono::milliseconds sessionCheckInterval{std::chrono::minutes(5)};
};

}  // namespace railgrab
