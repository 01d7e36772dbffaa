#pragma once
// The person's steps in 通知设置 that the notification tests share.

#include "notify/notify_settings.h"
#include "ui/main_window.h"
#include "ui/notify_settings_dialog.h"

namespace railgrab::testing {

// Clicks 通知设置 and returns the dialog that opens.
NotifySettingsDialog* OpenNotifySettings(MainWindow* window);
// Types `settings` into the dialog's boxes, as a user would fill them in.
void FillNotifySettings(NotifySettingsDialog* dialog, const NotifySettings& settings);
// Presses 发送测试 and waits until each channel's result is shown; returns them.
std::pair<QString, QString> SendTestThroughDialog(NotifySettingsDialog* dialog);
// Presses 保存 and waits for the dialog to close.
void SaveNotifySettings(NotifySettingsDialog* dialog);

}  // namespace railgrab::testing
