#include "transport/tls_reuse.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace railgrab {
namespace {

// What is kept for one extra CA file. Never destroyed: see the header.
struct TrustEntry {
    std::once_flag shareOnce;
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    std::once_flag certificatesOnce;
    std::vector<X509*> certificates;
};

struct TrustRegistry {
    std::mutex mutex;
    std::map<std::string, TrustEntry> entries;  // nodes never move
};

// The registry is built in static storage and never destroyed, so a request still running
// while the process exits cannot meet a freed share handle.
TrustEntry& EntryFor(const std::string& caFile) {
    alignas(TrustRegistry) static unsigned char storage[sizeof(TrustRegistry)];
    static TrustRegistry* const registry = ::new (storage) TrustRegistry;
    const std::lock_guard lock(registry->mutex);
    return registry->entries.try_emplace(caFile).first->second;
}

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<TrustEntry*>(user)->locks[static_cast<std::size_t>(data)].lock();
}

void UnlockShare(CURL*, curl_lock_data data, void* user) {
    static_cast<TrustEntry*>(user)->locks[static_cast<std::size_t>(data)].unlock();
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::vector<X509*> ReadCertificates(const std::string& path) {
    std::vector<X509*> certificates;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return certificates;
    while (X509* certificate = PEM_read_X509(file.get(), nullptr, nullptr, nullptr)) {
        certificates.push_back(certificate);
    }
    ERR_clear_error();  // the end of the file reads as an error
    return certificates;
}

}  // namespace

CURLSH* TlsSessionShare(const std::string& caFile) {
    TrustEntry& entry = EntryFor(caFile);
    std::call_once(entry.shareOnce, [&entry] {
        CURLSH* share = curl_share_init();
        if (!share) return;
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &LockShare);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &UnlockShare);
        curl_share_setopt(share, CURLSHOPT_USERDATA, &entry);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        entry.share = share;
    });
    return entry.share;
}

void AddExtraCaCertificates(X509_STORE* store, const std::string& caFile) {
    TrustEntry& entry = EntryFor(caFile);
    std::call_once(entry.certificatesOnce,
                   [&entry, &caFile] { entry.certificates = ReadCertificates(caFile); });
    for (X509* certificate : entry.certificates) {
        // The store takes its own reference; one it already holds is not added twice.
        if (X509_STORE_add_cert(store, certificate) != 1) ERR_clear_error();
    }
}

}  // namespace railgrab
