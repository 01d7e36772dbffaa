/*
 * Turns each event into a fixed name that push receivers can match on, so changing a string here
 * changes what they see.
 */
#include "notify/notify_message.h"

namespace railgrab {

const char* EventName(NotifyEvent event) {
    switch (event) {
        case NotifyEvent::kPurchase:
            return "purchase";
        case NotifyEvent::kManualCheck:
            return "manual_check";
        case NotifyEvent::kLoginLapsed:
            return "login_lapsed";
        case NotifyEvent::kTimedStart:
            return "timed_start";
        case NotifyEvent::kTest:
            return "test";
    }
    // Reached only by a value outside the enumeration.
    return "test";
}

}  // namespace railgrab
