#pragma once

#include "notify/notify_message.h"
#include "notify/notify_settings.h"
#include "transport/web_request.h"

namespace railgrab {

// The request that tells a push receiver of `message`, by kind:
// - ntfy: POST the body as text to the topic URL, the title in ntfy's Title header (RFC 2047
//   encoded, which ntfy decodes);
// - Server酱: POST the form title=...&desp=... to the send URL that holds the key;
// - 通用JSON: POST {"title":...,"body":...,"event":...}.
WebRequestArgs PushRequest(const PushSettings& push, const NotifyMessage& message);

// Sends it and reads the answer: any 2xx status is delivered; anything else is a failure whose
// reason is "HTTP <status>: <the body's start>", or the transport's error without an answer.
// Blocks the calling thread for up to `config.totalTimeout`: never call it on a worker or the
// window thread.
DeliveryResult SendPush(const PushSettings& push, const NotifyMessage& message,
                        const TransportConfig& config);

}  // namespace railgrab
