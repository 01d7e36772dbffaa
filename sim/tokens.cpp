/*
 * Makes random identifiers, converts base64 and percent-encoded text, and issues and checks signed
 * ticket tokens. A token's raw bytes are a 12-byte nonce, a scrambled length byte and payload,
 * optional padding, and a 32-byte HMAC over everything before it; the whole is then base64. Issue
 * writes this layout and Verify takes it apart from both ends, so the two must change together.
 * The signer's key is their only shared state, and a token verifies only under the key that made
 * it.
 */
#include "tokens.h"

#include "split_fields.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <chrono>
#include <stdexcept>

namespace railsim {
namespace {

constexpr std::size_t kMacSize = 32;

// Returns the raw MAC, not hex: 32 bytes for SHA-256, which is what kMacSize must match.
std::string Hmac(const std::string& key, std::string_view data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &len);
    return std::string(reinterpret_cast<const char*>(mac), len);
}

// Hides a token's claims from the client: XOR with a keystream drawn from the key and the
// token's own nonce.
std::string Scramble(const std::string& key, const std::string& nonce, std::string data) {
    // The keystream grows in 32-byte blocks, each an HMAC over the nonce and a block number; 40
    // bytes of data take blocks 0 and 1. Since XOR undoes itself, the same call also unscrambles.
    std::string stream;
    for (int block = 0; stream.size() < data.size(); ++block) {
        stream += Hmac(key, "stream" + nonce + std::to_string(block));
    }
    for (std::size_t i = 0; i < data.size(); ++i) data[i] ^= stream[i];
    return data;
}

constexpr std::size_t kNonceSize = 12;

}  // namespace

// Throws when the generator fails, so callers do not go on with the zero bytes the string starts
// with.
std::string RandomBytes(std::size_t n) {
    std::string out(n, '\0');
    if (n > 0 &&
        RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
        throw std::runtime_error("no random bytes");
    }
    return out;
}

std::string RandomHex(std::size_t digits, bool upperCase) {
    const char* alphabet = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    const std::string bytes = RandomBytes(digits);
    std::string out;
    out.reserve(digits);
    // 256 is a multiple of 16, so the low four bits of a random byte pick each digit equally
    // often.
    for (const char b : bytes) out += alphabet[static_cast<unsigned char>(b) & 15];
    return out;
}

std::string RandomDigits(std::size_t digits) {
    const std::string bytes = RandomBytes(digits);
    std::string out;
    for (const char b : bytes) out += static_cast<char>('0' + static_cast<unsigned char>(b) % 10);
    return out;
}

std::string Base64Encode(std::string_view bytes) {
    // The extra byte holds the NUL that EVP_EncodeBlock appends. Five bytes need 8 characters plus
    // 1, and the resize below cuts the string back to 8.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    std::string clean;
    for (const char c : text) {
        if (c != '\n' && c != '\r') clean += c;
    }
    // Base64 comes in groups of four, so any other length is refused, as is empty text.
    if (clean.empty() || clean.size() % 4 != 0) return std::nullopt;
    std::string out(clean.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(clean.data()),
                                  static_cast<int>(clean.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as decoded zero bytes, which must be cut off: "TQ==" reports
    // 3 bytes, and removing 2 leaves the single byte "M".
    std::size_t padding = 0;
    if (clean.back() == '=') ++padding;
    if (clean.size() > 1 && clean[clean.size() - 2] == '=') ++padding;
    out.resize(static_cast<std::size_t>(n) - padding);
    return out;
}

std::string UrlEncodeBase64(std::string_view base64, bool lineBreaks) {
    std::string out;
    for (std::size_t i = 0; i < base64.size(); ++i) {
        // Breaks fall between full lines, and the one after the loop ends the last line: 160
        // characters get breaks after 76, 152 and 160.
        if (lineBreaks && i > 0 && i % 76 == 0) out += "%0A";
        switch (base64[i]) {
            case '+':
                out += "%2B";
                break;
            case '/':
                out += "%2F";
                break;
            case '=':
                out += "%3D";
                break;
            default:
                out += base64[i];
        }
    }
    if (lineBreaks) out += "%0A";
    return out;
}

// Decodes in one pass, so "%2541" becomes "%41" and not "A". A '%' without two hex digits after it
// stays as it is.
std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else if (plusIsSpace && text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

TokenSigner::TokenSigner() : key_(RandomBytes(32)) {}

std::string TokenSigner::Issue(const TicketClaims& claims, std::size_t padTo) const {
    // '|' separates the five claims and Verify insists on exactly five fields, so no claim may
    // contain one.
    const std::string payload = claims.kind + "|" + claims.trainCode + "|" + claims.date + "|" +
                                std::to_string(claims.issuedMs) + "|" + claims.salt;
    // Nonce and padding follow from the key and the claims rather than from chance, so a token
    // can be made again; the salt keeps the tokens of different queries apart.
    const std::string nonce = Hmac(key_, "nonce" + payload).substr(0, kNonceSize);
    // The length byte in front tells Verify where the payload ends and the padding starts. Being a
    // single byte, it can describe payloads of up to 255 bytes.
    std::string body =
        nonce + Scramble(key_, nonce, static_cast<char>(payload.size() & 0xff) + payload);
    // Fills the raw token up to padTo, MAC included: a 40-byte payload makes a 53-byte body, so
    // padTo 120 adds 35 bytes. Scrambled zeros are the bare keystream, and the "pad" prefix keeps
    // it apart from the one hiding the claims.
    if (body.size() + kMacSize < padTo) {
        body += Scramble(key_, "pad" + nonce, std::string(padTo - body.size() - kMacSize, '\0'));
    }
    return Base64Encode(body + Hmac(key_, body));
}

std::optional<TicketClaims> TokenSigner::Verify(std::string_view base64) const {
    const auto raw = Base64Decode(base64);
    // The shortest possible token is 12 + 1 + 32 = 45 bytes; this check keeps the cuts below
    // within the string.
    if (!raw || raw->size() < kNonceSize + 1 + kMacSize) return std::nullopt;
    const std::string body = raw->substr(0, raw->size() - kMacSize);
    // The MAC is compared before anything in the body is interpreted, so altered tokens stop here.
    if (Hmac(key_, body) != raw->substr(raw->size() - kMacSize)) return std::nullopt;
    const std::string nonce = body.substr(0, kNonceSize);
    // The first byte can be unscrambled alone because the keystream does not depend on the length
    // of the data.
    const std::size_t len =
        static_cast<unsigned char>(Scramble(key_, nonce, body.substr(kNonceSize, 1))[0]);
    if (kNonceSize + 1 + len > body.size()) return std::nullopt;
    const std::string payload = Scramble(key_, nonce, body.substr(kNonceSize, 1 + len)).substr(1);
    const auto parts = SplitFields(payload, '|');
    if (parts.size() != 5) return std::nullopt;
    TicketClaims claims{parts[0], parts[1], parts[2], 0, parts[4]};
    // std::stoll throws on text that is no number or is out of range; both count as an invalid
    // token.
    try {
        claims.issuedMs = std::stoll(parts[3]);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return claims;
}

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace railsim
