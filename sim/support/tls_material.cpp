/*
 * Creates a small certificate authority and a server certificate signed by it, and stores them as
 * PEM files for TLS on loopback. Both certificates come from the same builder, which signs with
 * the certificate's own key when no issuer is given. The authority must be built first, because
 * the server certificate copies its name and key identifier. Failures are thrown as
 * std::runtime_error, and the OpenSSL objects held by smart pointers are freed on the way out.
 */
#include "tls_material.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace railsim {
namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
};
struct ExtFree {
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("TLS material: " + what);
}

PkeyPtr NewKey() {
    PkeyPtr key(EVP_EC_gen("P-256"));
    if (!key) Fail("key generation failed");
    return key;
}

// The context tells OpenSSL which certificates to compute from: the "hash" identifier comes from
// the subject's public key and "keyid" from the issuer's identifier. The public key must therefore
// be set before this is called.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, ExtFree> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    // X509_add_ext stores a copy at the end of the list (-1), so ext still frees its own object.
    if (!ext || X509_add_ext(cert, ext.get(), -1) != 1) Fail(std::string("extension ") + value);
}

// Without an issuer the result is a self-signed authority, otherwise a server certificate. issuer
// and issuerKey go together: both null, or a certificate and its matching private key.
X509Ptr NewCert(EVP_PKEY* key, const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey) {
    X509Ptr cert(X509_new());
    if (!cert) Fail("X509_new");
    // The field counts from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    // A random positive 64-bit serial, so certificates of different runs never collide.
    unsigned char serialBytes[8];
    if (RAND_bytes(serialBytes, sizeof serialBytes) != 1) Fail("RAND_bytes");
    // Clearing the top bit turns a first byte of 0xF3 into 0x73. That leaves 63 random bits, and
    // the DER integer needs no extra leading zero byte.
    serialBytes[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serialBytes, sizeof serialBytes, nullptr);
    if (!bn) Fail("BN_bin2bn");
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starting a day back lets a peer whose clock runs somewhat behind accept the certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600);
    // 3650 days are 315,360,000 seconds, which also fits a 32-bit long.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3650L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("railsim"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    X509* signer = issuer ? issuer : cert.get();
    // The subject must be complete by now, because a self-signed certificate copies its own
    // subject as issuer.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (issuer) {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_key_usage,
                     "critical,digitalSignature,keyEncipherment");
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        AddExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
        // This copies the authority's subject key identifier, and with "always" it fails if the
        // authority has none.
        AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    } else {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    }
    // Signing comes last because the signature covers all the fields and extensions set above.
    if (X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) == 0) Fail("X509_sign");
    return cert;
}

// Writes through a temporary file in the same folder and renames it into place.
template <typename WriteFn>
void WriteFile(const std::string& path, mode_t mode, WriteFn write) {
    // A rename replaces the target in one step only within a file system, hence the same folder.
    // The pid keeps processes writing the same path apart.
    const std::string tmp = path + ".tmp." + std::to_string(::getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) Fail("cannot write " + tmp);
    ::fchmod(::fileno(f), mode);
    const bool ok = write(f);
    // fclose comes first so that the file is closed even after a failed write. Its result counts
    // too, since buffered data may only fail to reach the disk here.
    if (std::fclose(f) != 0 || !ok) {
        std::remove(tmp.c_str());
        Fail("cannot write " + path);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        Fail("cannot rename " + tmp);
    }
}

TlsFiles FilesIn(const std::string& dir) {
    const std::filesystem::path d(dir);
    return {(d / "ca.pem").string(), (d / "server.pem").string(), (d / "server-key.pem").string()};
}

// Makes a new set each time and replaces files already in dir. commonName names the authority; the
// server certificate is always issued to 127.0.0.1.
TlsFiles Make(const std::string& dir, const std::string& commonName) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) Fail("cannot create " + dir + ": " + ec.message());
    const TlsFiles files = FilesIn(dir);
    // The authority's key is never written out, so no further certificate can be signed under it
    // once this returns.
    PkeyPtr caKey = NewKey();
    X509Ptr ca = NewCert(caKey.get(), commonName, nullptr, nullptr);
    PkeyPtr serverKey = NewKey();
    X509Ptr server = NewCert(serverKey.get(), "127.0.0.1", ca.get(), caKey.get());
    // Key first, CA last: EnsureTlsMaterial treats the set as complete once ca.pem exists.
    WriteFile(files.serverKey, 0600, [&](FILE* f) {
        return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    WriteFile(files.serverCert, 0644,
              [&](FILE* f) { return PEM_write_X509(f, server.get()) == 1; });
    WriteFile(files.caCert, 0644, [&](FILE* f) { return PEM_write_X509(f, ca.get()) == 1; });
    return files;
}

}  // namespace

TlsFiles EnsureTlsMaterial(const std::string& dir) {
    const TlsFiles files = FilesIn(dir);
    namespace fs = std::filesystem;
    std::error_code ec;
    // One missing file leads to a whole new set, because a single certificate could not be signed
    // again without the authority's key. A file system error counts as missing.
    if (fs::exists(files.caCert, ec) && fs::exists(files.serverCert, ec) &&
        fs::exists(files.serverKey, ec)) {
        return files;
    }
    return Make(dir, "railsim test CA");
}

// Clients that trust an earlier authority will reject the new server certificate, even if both
// authorities have the same name, because the keys differ.
TlsFiles MakeFreshTlsMaterial(const std::string& dir, const std::string& commonName) {
    return Make(dir, commonName);
}

}  // namespace railsim
