#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stop_token>

#include "grab/order_context.h"
#include "grab/task_status.h"
#include "grab/trip_task.h"

namespace railgrab {

// One task of one launch, shared by the workers started for it. The task's order lock, its
// "ordered" flag and the stop of its workers belong to it and not to a row number, so a
// worker of an earlier launch can never stop or block a task of a later one, and deleting a
// row never makes a worker run another row's task.
struct GrabTask {
    std::uint64_t key = 0;  // the row's identity (KeyedTripTask::key)
    int position = 0;       // the task's place in the launch, from 1
    TripTask trip;          // the task value: its dates, trains, passengers and rule
    OrderContext context;   // the task part, from the task value once
    std::stop_source stop;  // stops every worker of this task
    // One order sequence of the task at a time; a worker that finds it held goes back to
    // polling, since the running sequence decides whether the task needs another order.
    std::mutex orderLock;
    // Set once an order went through or may have been queued: no worker orders again.
    std::atomic<bool> ordered{false};
    // Grab queries made for the task by all its workers, and what its row says.
    std::atomic<std::int64_t> queries{0};
    TaskStatus status;
};

}  // namespace railgrab
