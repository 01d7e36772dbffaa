#pragma once

#include <chrono>
#include <string>

#include "grab/order_context.h"

namespace railgrab {

class ServiceClient;

// Result texts of PlaceOrder. The two that contain "手动" mean an order may be in the
// service's queue and the user has to look.
inline constexpr const char* kOrderSucceeded = "成功";
inline constexpr const char* kManualCheckMark = "手动";
// The queue entry got no answer, or one neither a success nor a refusal, and the unpaid-order
// list could not tell whether it queued an order.
inline constexpr const char* kQueueEntryUnanswered = "确认进入队列无应答,请手动查看购票结果!";
// The queue entry got no readable answer, and the unpaid-order list answered without the
// order: nothing was queued.
inline constexpr const char* kQueueEntryNotTaken = "确认进入队列无应答,未查询到订单";

struct OrderSettings {
    std::string backTrainDate;                         // "yyyy-MM-dd"
    std::chrono::milliseconds orderNumberWait{2000};   // after each empty order-number answer
    std::chrono::milliseconds orderLookupPause{1000};  // between unpaid-order lookups
};

// Runs the service's whole order sequence for the train and seat class in `context` and
// reduces it to one result text: "成功", a failure text after which another class may be
// tried, kNotLoggedIn when the service no longer knows the login (before anything could be
// queued), kQueueEntryNotTaken, or a text containing "手动". After a queue entry without a
// readable answer it asks the unpaid-order list up to three times, orderLookupPause apart: the
// order listed there is a success. Writes the order part of `context`. Runs to its end
// whatever happens to the calling worker meanwhile: a sequence that has begun may already
// have queued an order.
std::string PlaceOrder(ServiceClient& client, OrderContext& context, const OrderSettings& settings);

}  // namespace railgrab
