#pragma once

#include <QString>

#include "grab/grab_host.h"

namespace railgrab {

// The texts of a desktop notification.
struct NoticeText {
    QString summary;
    QString body;
};

// A bought ticket, or an order the user has to check: train, date, passenger and how long
// the payment may wait.
NoticeText PurchaseNotice(const PurchaseReport& report);
// The service no longer knows the login.
NoticeText SessionExpiredNotice();

}  // namespace railgrab
