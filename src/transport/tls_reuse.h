#pragma once

#include <curl/curl.h>
#include <openssl/x509.h>

#include <string>

namespace railgrab {

// What every request of the process can reuse of earlier TLS work while still opening a
// fresh connection each time. It is kept per content of the extra CA file, so a request never
// leans on trust that was checked under other settings (nor on a file since replaced), and
// lives until the process ends: requests of detached workers may still run while it exits.
struct ExtraTrust;

// The reusable state for the extra CA file as it reads now; an empty path or a file that
// cannot be read is the state without extra certificates.
ExtraTrust& ExtraTrustFor(const std::string& caFile);

// The libcurl share handle that keeps TLS sessions: a new connection to a server met before
// resumes its session instead of a full handshake (no certificate to parse and check again).
// A server that cannot resume (a man in the middle has no session) gets the full handshake
// and the full certificate check. Null when libcurl could not make one.
CURLSH* TlsSessionShare(ExtraTrust& trust);

// Adds the extra CA certificates, parsed once, to `store`.
void AddExtraCaCertificates(X509_STORE* store, ExtraTrust& trust);

}  // namespace railgrab
