#pragma once

#include <curl/curl.h>

#include "transport/tls_reuse.h"
#include "transport/web_request.h"

namespace railgrab {

// The certificate checks of every connection the program opens, for HTTPS and for mail alike:
// peer and host name always verified, against the system store plus the extra CA file of
// `config`, with TLS sessions of earlier connections resumed.
void UseTransportTrust(CURL* handle, const TransportConfig& config);
// The same with the state of the extra CA file already looked up (ExtraTrustFor), as every
// web request does for its connection anyway: the look-up reads the file's stamp each time.
void UseTransportTrust(CURL* handle, const TransportConfig& config, ExtraTrust& trust);

}  // namespace railgrab
