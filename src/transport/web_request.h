#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "transport/shared_cookies.h"

namespace railgrab {

// "User-Agent: Mozilla/4.0 (...)\r\nContent-Type: application/x-www-form-urlencoded"
extern const char* const kDefaultHeaders;

// Settings every request shares: the extra CA file trusted besides the system store, and the
// time-outs (tests shorten them).
struct TransportConfig {
    std::string caFile;
    std::chrono::milliseconds connectTimeout{30000};  // name resolution + connection
    std::chrono::milliseconds stallTimeout{30000};    // sending or receiving without progress
    // The whole exchange: an answer that keeps trickling in a byte now and then never stalls,
    // and would otherwise hold its worker for good.
    std::chrono::milliseconds totalTimeout{60000};
    // The system's trusted certificates as an OpenSSL hashed directory; when it is empty or
    // not a directory, libcurl's built-in CA bundle is used instead.
    std::string systemCaPath = "/etc/ssl/certs";
    // Every exchange on a connection of its own, closed afterwards, even on a thread that keeps
    // a warm connection (UseWarmConnection): slower on a real link, for comparison and as a
    // fallback.
    bool freshConnections = false;
};

struct WebRequestArgs {
    std::string url;
    std::string method;                // empty: GET
    std::string body;                  // form text, sent as its UTF-8 bytes
    SharedCookies* cookies = nullptr;  // in/out; sent as the Cookie header, merged after
    std::string headers;               // "Name: value" lines joined by "\r\n"; empty: defaults
    bool noRedirect = false;
    std::string bodyBytes;  // raw body; sent instead of `body` when not empty
    std::string proxy;      // "host:port" of an HTTP proxy; empty: direct
};

// No service answer comes near this size; a body that grows past it (a broken or hostile peer)
// is no answer, rather than memory taken without bound.
inline constexpr std::size_t kMaxAnswerBytes = 16 * 1024 * 1024;

// What came back from one exchange. No answer is not an empty answer: a caller that retries,
// or that has to assume the server may have acted, needs to know which of the two it got.
struct WebAnswer {
    bool answered = false;  // a whole response with an HTTP status arrived (any status)
    long status = 0;        // that status; 0 without an answer
    std::string body;       // the response body as received; empty without an answer
    std::string error;      // why no answer arrived; empty when one did
    // The address that gave this answer, after any redirects followed: where the server sent
    // the request tells as much as what it answered (a lapsed session lands on a login page).
    // Empty without an answer.
    std::string finalUrl;
    // For reading the service's clock: the answer's Date header (empty when it has none), when
    // the final request went out on this machine's clock, and how long from then until the
    // answer's status line arrived (zero without an answer).
    std::string date;
    std::chrono::system_clock::time_point sentAt{};
    std::chrono::microseconds roundTrip{0};
};

// One synchronous exchange, on the calling thread's warm connection when it has one
// (UseWarmConnection) and freshConnections is off, else on a fresh connection (a TLS session of
// an earlier connection to the same server, under the same extra CA certificates, is resumed).
// A warm connection that the server or proxy closed is replaced by a new one; a request other
// than a GET or HEAD that went out on a connection that then ended without an answer is never
// sent again, a request that a redirect led to included (no answer: the service may have
// acted on it). No answer arrives after a connection, TLS validation or time-out failure, or
// when the body passes kMaxAnswerBytes.
// The response's Set-Cookie items are merged into `args.cookies` whenever the request was
// made, also without an answer (with an empty list).
// How railgrab talks to the service: HTTP/1.1 only; up to 10 redirects in a row are followed (more
// fail the exchange), and only the final response's header lines are read for cookies; no
// compression is asked for (no Accept-Encoding); no User-Agent unless the header text names one;
// curl's own "Accept: */*" is sent, "Expect: 100-continue" is not; an environment proxy is never
// used; CR and LF inside header lines are dropped; an extra CA file that cannot be read adds
// nothing (the system store still applies). Thread-safe; the cookie lock is held only to read
// the text and to merge, never during the exchange.
WebAnswer SendWebRequest(const WebRequestArgs& args, const TransportConfig& config);

// SendWebRequest's body alone, for callers to whom no answer and an empty body are alike.
std::string WebRequest(const WebRequestArgs& args, const TransportConfig& config);

// The cookie list an answer hands out: from the response's header lines (without CR LF), the
// name=value part of every line that contains "Set-Cookie", trimmed, joined by "; ".
std::string CookieListFromHeaderLines(const std::vector<std::string>& lines);

}  // namespace railgrab
