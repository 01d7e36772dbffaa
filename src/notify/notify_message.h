#pragma once

#include <string>

namespace railgrab {

// What a message away from the desk is about; push receivers get it as a machine-readable name.
enum class NotifyEvent { kPurchase, kManualCheck, kLoginLapsed, kTimedStart, kTest };

// The name of an event as the 通用JSON push sends it in "event".
const char* EventName(NotifyEvent event);

// One message for every channel that is switched on: a title (the mail's subject, the push's
// title) and a plain-text body, both UTF-8.
struct NotifyMessage {
    NotifyEvent event = NotifyEvent::kTest;
    std::string title;
    std::string body;
};

// How one attempt to deliver a message on one channel ended. `reason` holds the server's own
// words on a failure (the SMTP reply, or the HTTP status and the start of the body), or the
// transport's when no server answered; it never holds the channel's secrets.
struct DeliveryResult {
    bool delivered = false;
    std::string reason;
};

}  // namespace railgrab
