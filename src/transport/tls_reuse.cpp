#include "transport/tls_reuse.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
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

// What a file looked like when it was last read: a replaced or rewritten file differs in one
// of these, so only then is it read again.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

struct SeenFile {
    FileStamp stamp;
    ExtraTrust* trust = nullptr;
};

struct TrustRegistry {
    std::mutex mutex;
    std::map<std::string, ExtraTrust> entries;  // by file contents; nodes never move
    std::map<std::string, SeenFile> files;      // by path
};

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{
        info.st_dev, info.st_ino, info.st_size,
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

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
    const std::unique_ptr<BIO, BioFree> bio(
        BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return certificates;
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        certificates.push_back(certificate);
    }
    ERR_clear_error();  // the end of the text reads as an error
    return certificates;
}

}  // namespace

ExtraTrust& ExtraTrustFor(const std::string& caFile) {
    TrustRegistry& registry = Registry();
    const std::optional<FileStamp> stamp = caFile.empty() ? std::nullopt : StampOf(caFile);
    const std::lock_guard lock(registry.mutex);
    if (!stamp) return registry.entries[std::string()];  // the system store alone
    const FileStamp& current = *stamp;
    const auto seen = registry.files.find(caFile);
    if (seen != registry.files.end() && seen->second.stamp == current) return *seen->second.trust;
    const std::string pem = ReadWhole(caFile);
    auto [it, added] = registry.entries.try_emplace(pem);
    if (added) it->second.pem = pem;
    registry.files[caFile] = SeenFile{current, &it->second};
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
