#include "transport/curl_trust.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <filesystem>

#include "transport/tls_reuse.h"

namespace railgrab {
namespace {

// Adds the certificates of the extra CA file to the store that already holds the system's. A
// file that cannot be read adds nothing (the system store still applies): an extra trust anchor
// that is missing can only make fewer servers trusted, never more.
//
// The connection keeps its TLS read and write buffers between requests: a grab worker sends a
// request and reads an answer on its one connection every cycle, and buffers given back after
// each record are three allocations of 16 KiB a query, against some 33 KiB a connection kept.
CURLcode OnSslContext(CURL*, void* sslctx, void* user) noexcept {
    SSL_CTX* context = static_cast<SSL_CTX*>(sslctx);
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    if (!store) return CURLE_SSL_CERTPROBLEM;
    SSL_CTX_clear_mode(context, SSL_MODE_RELEASE_BUFFERS);
    try {
        AddExtraCaCertificates(store, *static_cast<ExtraTrust*>(user));
    } catch (...) {
        return CURLE_OUT_OF_MEMORY;
    }
    return CURLE_OK;
}

// Whether `path` is a directory, looked at once per thread and path: every request asks, and
// the system store's directory does not come and go while the program runs.
bool IsDirectoryAsFirstSeen(const std::string& path) {
    thread_local std::string seenPath;
    thread_local bool seenIsDirectory = false;
    if (seenPath != path) {
        std::error_code ec;
        seenIsDirectory = std::filesystem::is_directory(path, ec);
        seenPath = path;
    }
    return seenIsDirectory;
}

}  // namespace

void UseTransportTrust(CURL* h, const TransportConfig& config) {
    UseTransportTrust(h, config, ExtraTrustFor(config.caFile));
}

void UseTransportTrust(CURL* h, const TransportConfig& config, ExtraTrust& trust) {
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // The system store as a hashed directory: OpenSSL looks certificates up in it by subject
    // when needed, instead of parsing the whole bundle file on every request (some 40 ms of
    // CPU per request with OpenSSL 3). Without that directory curl's built-in default is used.
    if (!config.systemCaPath.empty() && IsDirectoryAsFirstSeen(config.systemCaPath)) {
        curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(h, CURLOPT_CAPATH, config.systemCaPath.c_str());
    }
    // A new connection resumes the TLS session of an earlier one.
    if (CURLSH* share = TlsSessionShare(trust)) curl_easy_setopt(h, CURLOPT_SHARE, share);
    if (!config.caFile.empty()) curl_easy_setopt(h, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &trust);
}

}  // namespace railgrab
