#pragma once

#include <QString>
#include <string>

#include "grab/grab_host.h"

namespace railgrab {

// The texts of a desktop notification.
struct NoticeText {
    QString summary;
    QString body;
};

// A bought ticket, or an order the user has to check: train, date, passenger and when the
// payment is due: `paymentDeadline` is the unpaid order's own deadline as the service gives it
// (lose_time, "yyyy-MM-dd HH:mm:ss" in Beijing time, which the text says, since the user's
// machine may keep another zone); empty when no order could be looked up, and then the text
// names the service's usual 30 minutes instead.
NoticeText PurchaseNotice(const PurchaseReport& report, const std::string& paymentDeadline);
// The service no longer knows the login.
NoticeText SessionExpiredNotice();

}  // namespace railgrab
