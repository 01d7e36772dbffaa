#include "transport/tls_reuse.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace railgrab {

// Never destroyed: see the header.
struct ExtraTrust {
    std::string pem;  // the file's contents
    std::once_flag shareOnce;
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    std::once_flag certificatesOnce;
    std::vector<X509*> certificates;
};

namespace {

struct TrustRegistry {
    std::mutex mutex;
    std::map<std::string, ExtraTrust> entries;  // by file contents; nodes never move
};

// Built in static storage and never destroyed, so a request still running while the process
// exits cannot meet a freed share handle.
TrustRegistry& Registry() {
    alignas(TrustRegistry) static unsigned char storage[sizeof(TrustRegistry)];
    static TrustRegistry* const registry = ::new (storage) TrustRegistry;
    return *registry;
}

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<ExtraTrust*>(user)->locks[static_cast<std::size_t>(data)].lock();
}

void UnlockShare(CURL*, curl_lock_data data, void* user) {
    static_cast<ExtraTrust*>(user)->locks[static_cast<std::size_t>(data)].unlock();
}

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

std::vector<X509*> ParseCertificates(const std::string& pem) {
    std::vector<X509*> certificates;
    const std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return certificates;
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        certificates.push_back(certificate);
    }
    ERR_clear_error();  // the end of the text reads as an error
    return certificates;
}

}  // namespace

ExtraTrust& ExtraTrustFor(const std::string& caFile) {
    std::string pem;
    if (!caFile.empty()) {
        std::ifstream file(caFile, std::ios::binary);
        if (file) pem.assign(std::istreambuf_iterator<char>(file), {});
    }
    TrustRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    auto [it, added] = registry.entries.try_emplace(pem);
    if (added) it->second.pem = pem;
    return it->second;
}

CURLSH* TlsSessionShare(ExtraTrust& trust) {
    std::call_once(trust.shareOnce, [&trust] {
        CURLSH* share = curl_share_init();
        if (!share) return;
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &LockShare);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &UnlockShare);
        curl_share_setopt(share, CURLSHOPT_USERDATA, &trust);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        trust.share = share;
    });
    return trust.share;
}

void AddExtraCaCertificates(X509_STORE* store, ExtraTrust& trust) {
    std::call_once(trust.certificatesOnce,
                   [&trust] { trust.certificates = ParseCertificates(trust.pem); });
    for (X509* certificate : trust.certificates) {
        // The store takes its own reference; one it already holds is not added twice.
        if (X509_STORE_add_cert(store, certificate) != 1) ERR_clear_error();
    }
}

}  // namespace railgrab
