#pragma once

#include <string>

#include "notify/notify_settings.h"

namespace railgrab {

// `text` (a server's reply, a transport error) with every occurrence of the settings' secrets
// replaced by "***": the SMTP password, the push URL, and the URL's path and its last segment,
// which hold the topic or the key. A reply that quotes them back never reaches the log or the
// dialog.
std::string WithoutSecrets(std::string text, const NotifySettings& settings);

}  // namespace railgrab
