#pragma once

#include <optional>
#include <string>
#include <vector>

#include "grab/trip_task.h"
#include "notify/notify_settings.h"

namespace railgrab {

// What the window keeps from one run to the next. Never the password, a cookie or anything
// the service sent about the account beyond what a task row shows.

// The last query the user sent: the station texts as the boxes held them ("北京南|VNP").
struct SavedQuery {
    std::string fromStation;
    std::string toStation;
    std::string travelDate;  // yyyy-MM-dd
    bool student = false;    // 学生票 rather than 成人票
};

// The grab list: each row's task, in list order, and the proxy controls.
struct SavedGrabList {
    std::vector<TripTask> tasks;
    bool proxyOn = false;
    std::string proxyCount = "20";
};

struct SavedWindowState {
    SavedGrabList grabList;
    std::optional<SavedQuery> lastQuery;
    // E-mail and push settings without the password and the push URL (those are in the keyring).
    NotifySettings notify;
};

}  // namespace railgrab
