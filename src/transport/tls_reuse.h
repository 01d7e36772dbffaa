#pragma once

#include <curl/curl.h>
#include <openssl/x509.h>

#include <string>

namespace railgrab {

// What every request of the process can reuse of earlier TLS work while still opening a
// fresh connection each time. Both are kept per extra CA file, so a request never leans on
// trust that was checked under other settings, and live until the process ends (requests of
// detached workers may still run while it exits).

// The libcurl share handle that keeps TLS sessions: a new connection to a server met before
// resumes its session instead of a full handshake (no certificate to parse and check again).
// A server that cannot resume (a man in the middle has no session) gets the full handshake
// and the full certificate check.
CURLSH* TlsSessionShare(const std::string& caFile);

// Adds the certificates of the extra CA file to `store`. The file is read and parsed once;
// a file that cannot be read adds nothing.
void AddExtraCaCertificates(X509_STORE* store, const std::string& caFile);

}  // namespace railgrab
