#pragma once

#include <chrono>

#include "notify/notify_message.h"
#include "notify/notify_settings.h"
#include "transport/web_request.h"

namespace railgrab {

// Sends `message` by SMTP through libcurl: TLS from the start or by STARTTLS as `mail` says
// (never unencrypted), the server's certificate checked against the system store plus
// `config.caFile`, logged in with the account and password, from the account's address to the
// recipient. Blocks the calling thread for up to `config.totalTimeout`: never call it on a
// worker or the window thread. A failure's reason is the server's last reply when it gave one
// (for example "554 5.7.1 Refused"), else the transport's error; neither holds the password.
DeliveryResult SendMail(const MailSettings& mail, const NotifyMessage& message,
                        const TransportConfig& config);

}  // namespace railgrab
