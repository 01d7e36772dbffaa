// Cookie-lock concurrency: many threads share one SharedCookies and make requests at the same
// time; every merge reaches the text and no request ever sends a half-written text.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "test_servers.h"
#include "tls_material.h"
#include "transport/cookies.h"
#include "transport/shared_cookies.h"
#include "transport/text.h"
#include "transport/web_request.h"

using namespace railgrab;

namespace {

// Twelve client threads send requests to one HTTPS server through a single SharedCookies while a
// reader thread keeps polling the same text. The server handler and the reader both test a text by
// merging an empty list into a copy: a whole merged text comes back unchanged. Every answer sets
// cookies that are merged into the shared text, which is finally split and checked name by name.
// The clients are joined before the reader is told to stop, and the results are judged after both
// have ended.
constexpr int kThreads = 12;
constexpr int kRequestsPerThread = 8;

TEST(CookieLock, ConcurrentRequestsAllMerge) {
    railtest::TempDir dir;
    const railsim::TlsFiles tls = railsim::EnsureTlsMaterial(dir.Sub("tls"));
    // With 24 handler threads for 12 clients, requests can overlap in the handler instead of
    // queueing.
    railtest::HttpsTestServer server(tls, 24);
    std::atomic<int> badCookieHeaders{0};
    server.Server().Get("/set", [&](const httplib::Request& req, httplib::Response& res) {
        // The Cookie header must be a whole merged text: merging it again changes nothing.
        std::string sent = req.get_header_value("Cookie");
        std::string copy = sent;
        MergeCookies(copy, "");
        if (copy != sent) ++badCookieHeaders;
        // A name unique to the request makes a lost merge visible as a missing name at the end.
        res.set_header("Set-Cookie", req.get_param_value("name") + "=v; Path=/");
        // All requests set this name, so concurrent merges keep replacing the same item.
        res.set_header("Set-Cookie", "shared=" + req.get_param_value("name"));
        res.set_content("ok", "text/plain");
    });
    server.Start();

    TransportConfig config;
    config.caFile = tls.caCert;
    config.connectTimeout = std::chrono::milliseconds(20000);
    config.stallTimeout = std::chrono::milliseconds(20000);

    SharedCookies cookies("start=1");
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            const std::string text = cookies.Read();
            std::string copy = text;
            MergeCookies(copy, "");
            if (copy != text) ++badCookieHeaders;
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRequestsPerThread; ++i) {
                WebRequestArgs a;
                a.url = server.Base() + "/set?name=t" + std::to_string(t) + "_" + std::to_string(i);
                a.cookies = &cookies;
                if (WebRequest(a, config) != "ok") ++failures;
            }
        });
    }
    for (auto& th : threads) th.join();
    done = true;
    reader.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(badCookieHeaders.load(), 0);
    const std::vector<std::string> items = SplitText(cookies.Read(), "; ");
    std::set<std::string> names;
    for (const auto& item : items) {
        // insert().second is false when the name is already in the set.
        EXPECT_TRUE(names.insert(CookieName(item)).second) << "repeated name in " << cookies.Read();
    }
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kRequestsPerThread; ++i) {
            const std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
            EXPECT_TRUE(names.count(name)) << name << " missing";
        }
    }
    EXPECT_TRUE(names.count("start"));
    EXPECT_TRUE(names.count("shared"));
    // 12 * 8 = 96 request names, plus "start" and "shared", makes 98 items.
    EXPECT_EQ(items.size(), static_cast<std::size_t>(kThreads * kRequestsPerThread + 2));
}

}  // namespace
