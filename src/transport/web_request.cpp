#include "transport/web_request.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "transport/curl_trust.h"
#include "transport/repeat_guard.h"
#include "transport/text.h"
#include "transport/text_view.h"
#include "transport/tls_reuse.h"
#include "transport/warm_connection.h"

namespace railgrab {

const char* const kDefaultHeaders =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n"
    "Content-Type: application/x-www-form-urlencoded";

namespace {

void GlobalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

using Clock = std::chrono::steady_clock;

// What the callbacks of one exchange share.
struct Exchange {
    std::string body;
    std::vector<std::string> headerLines;  // of the latest response only
    std::size_t headerBytes = 0;           // of every response of the exchange
    const TransportConfig* config = nullptr;
    bool connected = false;  // the request is about to be sent
    std::chrono::system_clock::time_point sentAt{};
    Clock::time_point sentSteady{};
    Clock::time_point statusSteady{};  // the final response's status line arrived
    RepeatGuard repeats;
    // A GET or HEAD without a body: sending it twice does no harm.
    bool mayRepeat = false;
    bool customMethod = false;  // sent with CURLOPT_CUSTOMREQUEST, kept on every redirect
    CURL* handle = nullptr;
    Clock::time_point lastProgress{};
    curl_off_t lastDown = -1, lastUp = -1;
    // Why a callback ended the transfer; a fixed text, since building one could itself fail
    // for want of memory.
    const char* abortReason = nullptr;
};

constexpr const char* kTooLarge = "answer larger than 16 MiB";
constexpr const char* kNoMemory = "out of memory while receiving the answer";
constexpr const char* kStalled = "no progress within the stall time-out";
constexpr const char* kNotRepeated =
    "the kept connection ended after the request went out; it is not sent again";

// Every callback catches whatever the code it runs may throw: an exception must not unwind
// through libcurl's C frames, which would leave the transfer and its locks behind. Returning
// a count other than the one given ends the transfer with a write error.
size_t OnBody(char* data, size_t size, size_t count, void* user) noexcept {
    auto* ex = static_cast<Exchange*>(user);
    const std::size_t n = size * count;
    if (n > kMaxAnswerBytes - ex->body.size()) {
        ex->abortReason = kTooLarge;
        return 0;
    }
    try {
        ex->body.append(data, n);
    } catch (...) {
        ex->abortReason = kNoMemory;
        return 0;
    }
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) noexcept {
    auto* ex = static_cast<Exchange*>(user);
    const std::size_t n = size * count;
    // Header lines are bounded like the body: a peer that never ends its header is no answer.
    if (n > kMaxAnswerBytes - ex->headerBytes) {
        ex->abortReason = kTooLarge;
        return 0;
    }
    ex->headerBytes += n;
    ex->repeats.Answered(n);
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    try {
        // A new status line starts a new response (a redirect, a 100 Continue, a proxy's
        // CONNECT answer): only the header lines of the final response are kept.
        if (line.substr(0, 5) == "HTTP/") {
            ex->headerLines.clear();
            ex->statusSteady = Clock::now();
        }
        if (!line.empty()) ex->headerLines.emplace_back(line);
    } catch (...) {
        ex->abortReason = kNoMemory;
        return 0;
    }
    return n;
}

// After a redirect, libcurl sends a POST on as a GET without its body (301, 302, 303) or as the
// POST it was (307, 308); a custom method stays as it is.
bool RedirectMadeItAGet(const Exchange& ex) {
    const char* method = nullptr;
    if (curl_easy_getinfo(ex.handle, CURLINFO_EFFECTIVE_METHOD, &method) != CURLE_OK || !method) {
        return false;
    }
    return std::string_view(method) == "GET" && !ex.customMethod;
}

// Called once the connection (and TLS) is up, right before the request goes out: from here on
// the stall time-out applies instead of the connect time-out.
//
// A request that libcurl sends again after its kept connection ended without an answer goes
// out only when it may be repeated (see RepeatGuard). The proxy's answer to CONNECT is kept out
// of the header callback, so only the service's answers count.
int OnConnected(void* user, char*, char*, int, int) noexcept {
    auto* ex = static_cast<Exchange*>(user);
    if (!ex->repeats.MaySend(ex->mayRepeat || RedirectMadeItAGet(*ex))) {
        ex->abortReason = kNotRepeated;
        return CURL_PREREQFUNC_ABORT;
    }
    ex->connected = true;
    ex->lastProgress = Clock::now();
    // Called again for every redirect: the times are those of the request that got the answer.
    ex->sentSteady = ex->lastProgress;
    ex->sentAt = std::chrono::system_clock::now();
    return CURL_PREREQFUNC_OK;
}

// Aborts when no byte moved in either direction for the stall time-out.
int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) noexcept {
    auto* ex = static_cast<Exchange*>(user);
    if (!ex->connected) return 0;
    const auto now = Clock::now();
    if (down != ex->lastDown || up != ex->lastUp) {
        ex->lastDown = down;
        ex->lastUp = up;
        ex->lastProgress = now;
        return 0;
    }
    if (now - ex->lastProgress <= ex->config->stallTimeout) return 0;
    ex->abortReason = kStalled;
    return 1;
}

// The value of the first header line named `name` (any letter case), trimmed; empty when none.
std::string HeaderValue(const std::vector<std::string>& lines, std::string_view name) {
    for (const auto& line : lines) {
        const std::size_t colon = line.find(':');
        if (colon != name.size() || FindMark(line, name, 0, false) != 0) continue;
        return TrimText(std::string_view(line).substr(colon + 1));
    }
    return {};
}

std::string MethodOf(const WebRequestArgs& args) {
    return args.method.empty() ? "GET" : args.method;
}

bool IsHttps(const std::string& url) {
    return url.size() >= 8 &&
           (url.compare(0, 8, "https://") == 0 || url.compare(0, 8, "HTTPS://") == 0);
}

}  // namespace

std::string CookieListFromHeaderLines(const std::vector<std::string>& lines) {
    std::string list;
    for (const auto& line : lines) {
        if (line.find("Set-Cookie") == std::string::npos) continue;
        std::string piece;
        if (line.find(';') != std::string::npos) {
            piece = TextBetween(line, "Set-Cookie:", ";");
        } else {
            // Every "Set-Cookie:", in any letter case, goes.
            static constexpr std::string_view kMark = "set-cookie:";
            std::size_t pos = 0;
            for (std::size_t hit; (hit = FindMark(line, kMark, pos, false)) != std::string::npos;) {
                piece.append(line, pos, hit - pos);
                pos = hit + kMark.size();
            }
            piece.append(line, pos);
        }
        list += TrimText(piece);
        list += "; ";
    }
    if (list.size() >= 2) list.resize(list.size() - 2);
    return list;
}

WebAnswer SendWebRequest(const WebRequestArgs& args, const TransportConfig& config) {
    GlobalInitOnce();
    const std::string method = MethodOf(args);
    // The thread's kept connection, or a fresh one: a grab worker polls on one connection.
    ExtraTrust& trust = ExtraTrustFor(config.caFile);
    const ExchangeHandle handle(!config.freshConnections, trust);
    CURL* h = handle.Get();
    if (!h) return WebAnswer{.error = "libcurl could not start a transfer"};
    Exchange ex;
    ex.config = &config;
    ex.handle = h;

    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, args.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));

    // Proxy: an explicit empty proxy also keeps curl from taking one from the environment.
    std::string proxy;
    if (!args.proxy.empty()) {
        proxy = args.proxy.find("://") == std::string::npos ? "http://" + args.proxy : args.proxy;
        if (IsHttps(args.url)) curl_easy_setopt(h, CURLOPT_HTTPPROXYTUNNEL, 1L);
        curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    }
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());

    // Time-outs: connection (name resolution, TCP, proxy tunnel, TLS), stalls and the whole
    // exchange; and the size of the answer, refused at once when its length is announced.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(config.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(config.totalTimeout.count()));
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswerBytes));
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &OnConnected);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &ex);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &ex);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    // Redirects: the service answers some pages with one.
    if (!args.noRedirect) {
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    }

    // Certificates: always verified, against the system store plus the extra CA file.
    UseTransportTrust(h, config, trust);

    // Headers: the Cookie header first, then the caller's lines in order, as a browser sends
    // them.
    const std::string& headerText =
        args.headers.empty() ? std::string(kDefaultHeaders) : args.headers;
    std::unique_ptr<curl_slist, SlistDeleter> headerList;
    auto add = [&headerList](std::string line) {
        // CR and LF cannot stand inside a header line; dropping them keeps a hostile cookie
        // value from adding header lines of its own.
        std::erase_if(line, [](char ch) { return ch == '\r' || ch == '\n'; });
        if (curl_slist* head = curl_slist_append(headerList.get(), line.c_str())) {
            (void)headerList.release();  // the same list, now one line longer
            headerList.reset(head);
        }
    };
    if (args.cookies) {
        const std::string cookieText = args.cookies->Read();
        if (!cookieText.empty()) add("Cookie: " + cookieText);
    }
    std::vector<std::string_view> lines;
    SplitView(headerText, "\r\n", lines);
    for (const std::string_view line : lines) {
        const std::size_t colon = line.find(':');
        const std::string_view name = TrimBlanks(line.substr(0, colon));
        const std::string_view value = colon == std::string_view::npos
                                           ? std::string_view()
                                           : TrimBlanks(line.substr(colon + 1));
        if (name.empty()) continue;
        std::string header(name);
        header += value.empty() ? ";" : ": ";  // "Name;" sends an empty value
        header += value;
        add(std::move(header));
    }
    add("Expect:");  // no 100-continue round trip before a large body
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());

    // Body and method: a GET or HEAD without a body may go out again on a fresh connection.
    const std::string& body = args.bodyBytes.empty() ? args.body : args.bodyBytes;
    ex.mayRepeat = (method == "GET" || method == "HEAD") && body.empty();
    if (method == "GET" && body.empty()) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD" && body.empty()) {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
        ex.customMethod = method != "POST";
        if (ex.customMethod) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &ex);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &ex);

    const CURLcode rc = curl_easy_perform(h);

    // Body, status and cookie list; a failed exchange gives none of them.
    WebAnswer answer;
    std::string list;
    if (rc == CURLE_OK) {
        answer.answered = true;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
        const char* finalUrl = nullptr;
        if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &finalUrl) == CURLE_OK && finalUrl) {
            answer.finalUrl = finalUrl;
        }
        answer.body = std::move(ex.body);
        list = CookieListFromHeaderLines(ex.headerLines);
        answer.date = HeaderValue(ex.headerLines, "Date");
        answer.sentAt = ex.sentAt;
        answer.roundTrip =
            std::chrono::duration_cast<std::chrono::microseconds>(ex.statusSteady - ex.sentSteady);
    } else if (ex.abortReason) {
        answer.error = ex.abortReason;
    } else {
        answer.error = rc == CURLE_FILESIZE_EXCEEDED ? kTooLarge : curl_easy_strerror(rc);
    }
    // The merge runs also without an answer (with an empty list), so that the cookie text is
    // written back the same way after every request.
    if (args.cookies) args.cookies->Merge(std::move(list));
    return answer;
}

std::string WebRequest(const WebRequestArgs& args, const TransportConfig& config) {
    return SendWebRequest(args, config).body;
}

}  // namespace railgrab
