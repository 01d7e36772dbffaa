#pragma once

#include <chrono>
#include <string>

#include "grab/order_context.h"

namespace railgrab {

class ServiceClient;

// How an order sequence ended, which decides what the worker does next.
enum class OrderOutcome {
    kBought,       // the order went through, or the unpaid-order list holds it
    kRefused,      // a step failed before anything could be queued: another class may be tried
    kNotLoggedIn,  // the service no longer knows the login (before anything could be queued)
    kNotQueued,    // the queue entry got no readable answer and the unpaid-order list lacks it
    kCheckByHand,  // an order may be in the service's queue: the user has to look
};

// The outcome and the sequence's words for it: "成功", the failed step with its reason, or
// for kCheckByHand a text asking the user to look.
struct OrderResult {
    OrderOutcome outcome = OrderOutcome::kBought;
    std::string text;
};

struct OrderSettings {
    std::string backTrainDate;                         // "yyyy-MM-dd"
    std::chrono::milliseconds orderNumberWait{2000};   // after each empty order-number answer
    std::chrono::milliseconds orderLookupPause{1000};  // between unpaid-order lookups
};

// Runs the service's whole order sequence for the train and seat class in `context` and
// reduces it to one result. After a queue entry without a readable answer it asks the unpaid-order
// list up to three times, orderLookupPause apart: the order listed there is a success. Writes the
// order part of `context`. Runs to its end whatever happens to the calling worker meanwhile: a
// sequence that has begun may already have queued an order.
OrderResult PlaceOrder(ServiceClient& client, OrderContext& context, const OrderSettings& settings);

}  // namespace railgrab
