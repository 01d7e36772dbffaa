#pragma once

#include "notify/notify_outbox.h"

namespace railgrab {

// The fixed waits of the main window. The program uses these values; tests shorten them
// so that a start-up or a login does not cost real seconds.
struct UiTimings {
    int startupTickMs = 1000;   // 时钟3, the start-up steps
    int loginPauseMs = 2000;    // after a captcha picture is shown by the login button
    int refreshPauseMs = 3000;  // confirm button locked after a new picture
    int stopWaitMs = 1000;      // grab buttons locked after a stop click
    NotifyTimings notify;       // retries of e-mail and push messages
};

}  // namespace railgrab
