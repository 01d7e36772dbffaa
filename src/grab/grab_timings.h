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
    // A source held back (busy, empty or no answer) waits twice as long after each such answer
    // in a row, from the cycle pause up to this.
    std::chrono::milliseconds longestHoldBack{60000};
    // The machine's own address sends at most one grab query per this gap, whatever the number
    // of tasks: the order sequence needs that address, so its queries stay well below the
    // service's limit of a few a second even with no proxy carrying the polling.
    std::chrono::milliseconds directQueryGap{1000};
    // The proxy list is fetched again at most this often when most of its entries failed.
    std::chrono::milliseconds proxyRefetchGap{60000};
    // A dropped proxy that a fetch made at least this long after the drop lists again is taken
    // back: over days a proxy that was down for a while is no loss for good, and one that is
    // still dead costs its worker a few failed queries this often at most.
    std::chrono::milliseconds droppedProxyRest{std::chrono::minutes(30)};
};

}  // namespace railgrab
