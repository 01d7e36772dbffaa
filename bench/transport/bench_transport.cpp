// Transport benchmarks: WebRequest beside a bare libcurl easy-perform of the same URL with the
// same options (fresh handle and connection each time, same TLS verification and session
// resumption), MergeCookies and TextBetween.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "figures.h"
#include "test_servers.h"
#include "tls_material.h"
#include "transport/cookies.h"
#include "transport/text.h"
#include "transport/web_request.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the calling thread in microseconds: steadier than the wall clock on a busy machine.
double ThreadCpuMicros() {
    // Seconds and nanoseconds are joined into microseconds: 2 s and 500,000 ns give 2,000,500. The
    // zero point means nothing, so callers subtract two readings taken on the same thread.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Members are built in declaration order: the directory, the certificate files in it, then the
// server that takes them. Moving `tls` below `server` would hand the server files that do not
// exist yet.
struct Loopback {
    railtest::TempDir dir;
    railsim::TlsFiles tls = railsim::EnsureTlsMaterial(dir.Sub("tls"));
    railtest::HttpsTestServer server{tls, 4};
    std::string body = std::string(100 * 1024, 'b');
    Loopback() {
        // The handler keeps `this` and reads `body` at each request, so the object must stay at
        // one address. Server() sees to that by holding it as a static.
        server.Server().Get("/100k", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/octet-stream");
        });
        server.Start();
    }
    std::string Url() const { return server.Base() + "/100k"; }
};

// The first call creates the certificates and starts the server, and later calls share them. The
// benchmarks therefore call this before their timed loop.
Loopback& Server() {
    static Loopback loopback;
    return loopback;
}

// Hands over the loopback server's own CA, without which TLS verification would reject its
// certificate.
railgrab::TransportConfig Config() {
    railgrab::TransportConfig c;
    c.caFile = Server().tls.caCert;
    return c;
}

// The same exchange by hand: what WebRequest sets, without its header and cookie handling.
size_t Append(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    // libcurl takes any count other than the one it offered as a write error and ends the
    // transfer.
    return size * count;
}
// WebRequest resumes TLS sessions and parses the extra CA file once; the bare exchange does the
// same with a share handle and a certificate list of its own, so the ratio is the wrapper's cost.
struct BareTls {
    CURLSH* share = curl_share_init();
    std::vector<X509*> certificates;
    // PEM_read_X509 returns null at the end of the file or at the first block it cannot read,
    // which ends the loop. A file that does not open leaves the list empty.
    explicit BareTls(const std::string& caFile) {
        // Only TLS sessions are shared, not connections, so a new handle still connects but can
        // resume. No lock callbacks are set, so the share belongs to one thread at a time.
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        if (std::FILE* f = std::fopen(caFile.c_str(), "rb")) {
            while (X509* c = PEM_read_X509(f, nullptr, nullptr, nullptr)) certificates.push_back(c);
            std::fclose(f);
        }
    }
    ~BareTls() {
        curl_share_cleanup(share);
        // X509_STORE_add_cert takes a reference of its own, so this drops only the one held by the
        // list.
        for (X509* c : certificates) X509_free(c);
    }
    // A copy would release the same share handle and certificates twice.
    BareTls(const BareTls&) = delete;
    BareTls& operator=(const BareTls&) = delete;
};
BareTls& BareTlsFor(const std::string& caFile) {
    // The static is built from the path of the first call; a later call with another path would
    // still get the first certificates.
    static BareTls tls(caFile);  // one CA file in this program
    return tls;
}
// libcurl calls this for each new TLS context before the handshake. It adds the certificates
// already parsed to the store, beside those found through CAPATH; a result other than CURLE_OK
// would fail the connection.
CURLcode AddCa(CURL*, void* ctx, void* user) {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ctx));
    for (X509* c : static_cast<BareTls*>(user)->certificates) X509_STORE_add_cert(store, c);
    return CURLE_OK;
}
int NoAbort(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Zero lets the transfer go on; another value would in general abort it.
    return 0;
}

// The result of the transfer shows only in the body: a failed one returns what arrived so far, and
// callers compare the size with 102,400.
std::string BareCurl(const std::string& url, const std::string& caFile) {
    CURL* h = curl_easy_init();
    std::string body;
    // WebRequest watches for stalls in a progress callback; the bare exchange has one too.
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &NoAbort);
    // libcurl calls the progress function only when NOPROGRESS is 0.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // An empty string turns proxies off, including those named in environment variables, so the
    // request goes straight to the loopback server.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Null drops libcurl's default CA bundle file, leaving the directory below and what AddCa
    // adds.
    curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(h, CURLOPT_CAPATH, "/etc/ssl/certs");
    // Zero turns off libcurl's own CA store cache, so a store built for one connection is not kept
    // for another.
    curl_easy_setopt(h, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &AddCa);
    BareTls& tls = BareTlsFor(caFile);
    // This pointer reaches AddCa as `user`; the static behind it outlives the handle.
    curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &tls);
    curl_easy_setopt(h, CURLOPT_SHARE, tls.share);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    // Closes the connection after the transfer, so each round pays for a new connect and
    // handshake.
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(h);
    curl_easy_cleanup(h);
    return body;
}

std::string ViaWebRequest(const std::string& url, const railgrab::TransportConfig& config) {
    // The cookie jar is passed by pointer and lives until WebRequest has returned; a new one per
    // call gives each round the same start.
    railgrab::SharedCookies cookies("a=1; b=2");
    railgrab::WebRequestArgs a;
    a.url = url;
    a.cookies = &cookies;
    return railgrab::WebRequest(a, config);
}

void BM_WebRequest100k(benchmark::State& state) {
    // Configuration and URL are fetched before the loop, which keeps server start and certificate
    // creation out of the timing.
    const auto config = Config();
    const std::string url = Server().Url();
    for (auto _ : state) {
        std::string body = ViaWebRequest(url, config);
        if (body.size() != 100 * 1024) state.SkipWithError("short body");
        benchmark::DoNotOptimize(body);
    }
}
// Wall time is what counts here, because a transfer spends much of its time waiting, which CPU
// time of this thread would miss.
BENCHMARK(BM_WebRequest100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareLibcurl100k(benchmark::State& state) {
    const std::string url = Server().Url();
    const std::string ca = Server().tls.caCert;
    for (auto _ : state) {
        std::string body = BareCurl(url, ca);
        if (body.size() != 100 * 1024) state.SkipWithError("short body");
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BM_BareLibcurl100k)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in one run, interleaved so that drift of the machine hits both alike; records the ratio.
void BM_TransportVsLibcurlRatio(benchmark::State& state) {
    const auto config = Config();
    const std::string url = Server().Url();
    const std::string ca = Server().tls.caCert;
    double ours = 0, bare = 0;
    long rounds = 0;
    std::vector<double> oursTimes, bareTimes;
    double cpuOurs = 0, cpuBare = 0;  // client-side CPU, steadier than wall time under load
    for (auto _ : state) {
        // Alternate which one goes first, so neither always runs on a warmer server.
        const bool oursFirst = rounds % 2 == 0;
        std::string a, b;
        double tOurs = 0, tBare = 0;
        for (int k = 0; k < 2; ++k) {
            const auto t0 = Clock::now();
            const double c0 = ThreadCpuMicros();
            // In round 0 `oursFirst` is true, so k = 0 runs WebRequest and k = 1 the bare
            // exchange. In round 1 it is false and the order turns round. Either way each runs
            // once per round.
            if ((k == 0) == oursFirst) {
                a = ViaWebRequest(url, config);
                tOurs = std::chrono::duration<double>(Clock::now() - t0).count();
                cpuOurs += ThreadCpuMicros() - c0;
            } else {
                b = BareCurl(url, ca);
                tBare = std::chrono::duration<double>(Clock::now() - t0).count();
                cpuBare += ThreadCpuMicros() - c0;
            }
        }
        if (a.size() != 100 * 1024 || b.size() != 100 * 1024) state.SkipWithError("short body");
        ours += tOurs;
        bare += tBare;
        oursTimes.push_back(tOurs);
        bareTimes.push_back(tBare);
        ++rounds;
    }
    // Guards the divisions below and the lookups in the sorted lists, which need at least one
    // round.
    if (rounds > 0 && bare > 0) {
        // A ratio of sums weighs slow rounds in full; the median ratio below shows the same
        // comparison with little pull from outliers.
        const double ratio = ours / bare;
        state.counters["ratio"] = ratio;
        state.counters["webrequest_ms"] = 1000 * ours / rounds;
        state.counters["libcurl_ms"] = 1000 * bare / rounds;
        // Takes the list by value, so sorting leaves the round order of the caller's list alone.
        // With 200 rounds it picks index 100, the upper of the two middle values.
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        state.counters["median_ratio"] = median(oursTimes) / median(bareTimes);
        state.counters["webrequest_max_ms"] =
            1000 * *std::max_element(oursTimes.begin(), oursTimes.end());
        state.counters["libcurl_max_ms"] =
            1000 * *std::max_element(bareTimes.begin(), bareTimes.end());
        {
            std::vector<double> v = oursTimes;
            std::sort(v.begin(), v.end());
            // With 200 rounds the index is 200 * 9 / 10 = 180, the 181st smallest. Multiplying
            // first matters: 9 / 10 alone is 0 in integers.
            state.counters["webrequest_p90_ms"] = 1000 * v[v.size() * 9 / 10];
            v = bareTimes;
            std::sort(v.begin(), v.end());
            state.counters["libcurl_p90_ms"] = 1000 * v[v.size() * 9 / 10];
        }
        state.counters["cpu_ratio"] = cpuOurs / cpuBare;
        railgrab::bench::RecordFigure("transport_vs_libcurl_ratio", ratio);
        railgrab::bench::RecordFigure("transport_vs_libcurl_cpu_ratio", cpuOurs / cpuBare);
    }
}
// The count is fixed and even, so each side goes first in exactly 100 of the 200 rounds.
BENCHMARK(BM_TransportVsLibcurlRatio)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200);

std::string CookieText20() {
    std::string text;
    for (int i = 0; i < 20; ++i) {
        if (i) text += "; ";
        // The factor makes values of differing length: i = 0 gives "cookie0=value0abcdef", i = 2
        // gives "cookie2=value15838abcdef".
        text += "cookie" + std::to_string(i) + "=value" + std::to_string(i * 7919) + "abcdef";
    }
    return text;
}

void BM_MergeCookies(benchmark::State& state) {
    const std::string base = CookieText20();
    // Three names already occur in the base text and two are new, so both cases are exercised.
    const std::string list = "cookie3=new3; cookie17=deleted; fresh1=x; fresh2=y; cookie9=z";
    const double t0 = ThreadCpuMicros();
    for (auto _ : state) {
        // A new copy gives each iteration the same starting text; the cost of copying is part of
        // the figure.
        std::string cookies = base;
        benchmark::DoNotOptimize(railgrab::MergeCookies(cookies, list));
    }
    const double us = (ThreadCpuMicros() - t0) / static_cast<double>(state.iterations());
    railgrab::bench::RecordFigure("merge_cookies_us", us);
}
BENCHMARK(BM_MergeCookies)->Iterations(200000);

void BM_TextBetween100k(benchmark::State& state) {
    std::string text;
    // The filler stops at the first size of at least 102,400 bytes. The word "messages" comes only
    // after it, so the match lies behind all the filler.
    while (text.size() < 100 * 1024)
        text += "{\"train\":\"G1\",\"station\":\"北京南\",\"seats\":\"有\"},";
    text += "{\"messages\":[\"订单已提交\"]}";
    const double t0 = ThreadCpuMicros();
    for (auto _ : state) {
        benchmark::DoNotOptimize(railgrab::TextBetween(text, "messages#引号:[#引号", "#引号"));
    }
    const double us = (ThreadCpuMicros() - t0) / static_cast<double>(state.iterations());
    railgrab::bench::RecordFigure("text_between_100k_us", us);
}
BENCHMARK(BM_TextBetween100k)->Iterations(20000);

}  // namespace
