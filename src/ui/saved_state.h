#pragma once

#include <optional>
#include <string>
#include <vector>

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

// The grab list: each task's first eight columns, as the rows show them (the seat order text
// as it is, with whatever follows each class's "|"), and the proxy controls.
struct SavedGrabList {
    std::vector<std::vector<std::string>> tasks;
    bool proxyOn = false;
    std::string proxyCount = "20";
};

struct SavedWindowState {
    SavedGrabList grabList;
    std::optional<SavedQuery> lastQuery;
    // E-mail and push settings without the password and the push URL (those are in the keyring).
    NotifySettings notify;
};

// The number of columns of a task that are kept: every one but 状态.
inline constexpr std::size_t kSavedTaskColumns = 8;

}  // namespace railgrab
