#pragma once

#include <curl/curl.h>

#include "transport/web_request.h"

namespace railgrab {

// The certificate checks of every connection the program opens, for HTTPS and for mail alike:
// peer and host name always verified, against the system store plus the extra CA file of
// `config`, with TLS sessions of earlier connections resumed.
void UseTransportTrust(CURL* handle, const TransportConfig& config);

}  // namespace railgrab
