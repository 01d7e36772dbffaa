#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "notify/notify_message.h"

namespace railgrab {

// A task's order as the messages tell it.
struct PurchaseFacts {
    std::string trainCode;
    std::string trainDate;                // "yyyy-MM-dd"
    std::vector<std::string> passengers;  // the names, as the order holds them, in its order
    std::string orderNumber;              // empty when no order could be looked up
    // The unpaid order's deadline, "yyyy-MM-dd HH:mm:ss" in Beijing time; empty when unknown.
    std::string paymentDeadline;
    bool succeeded = false;  // false: the order may be queued, the user has to look (请手动查看)
};

// A bought ticket, or a task that ended with the manual-check outcome.
NotifyMessage PurchaseMessage(const PurchaseFacts& facts);
// The service no longer knows the login.
NotifyMessage LoginLapsedMessage();
// A timed start launched its workers for the sale opening at `opening` (the service's clock,
// told in Beijing time).
NotifyMessage TimedStartMessage(std::chrono::system_clock::time_point opening);
// The settings dialog's 发送测试.
NotifyMessage TestMessage();

}  // namespace railgrab
