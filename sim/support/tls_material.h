#pragma once
// TLS material for the simulated service and the tests: a CA and a server certificate for
// 127.0.0.1 / localhost signed by it, made with OpenSSL and kept as PEM files in a folder.

#include <string>

namespace railsim {

struct TlsFiles {
    std::string caCert;      // <dir>/ca.pem
    std::string serverCert;  // <dir>/server.pem (the server certificate only)
    std::string serverKey;   // <dir>/server-key.pem (mode 0600)
};

// Creates `dir` when missing. When the three files exist they are reused; otherwise a new CA
// (EC P-256, CA:TRUE, keyCertSign) and a server certificate signed by it (subjectAltName
// IP:127.0.0.1 and DNS:localhost, serverAuth, valid from yesterday for ten years) are written.
// Files are written under temporary names and renamed, so a reader never sees half a file.
// Throws std::runtime_error when the material cannot be made.
TlsFiles EnsureTlsMaterial(const std::string& dir);

// Always makes fresh material in `dir` (overwriting): a CA of its own, unrelated to any other
// folder's CA, so a server using it is untrusted by clients that trust only another CA.
// `commonName` names the CA (e.g. "railsim untrusted CA").
TlsFiles MakeFreshTlsMaterial(const std::string& dir,
                              const std::string& commonName = "railsim test CA");

}  // namespace railsim
