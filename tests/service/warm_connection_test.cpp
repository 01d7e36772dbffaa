// Warm connections against the simulated service over real TLS, directly and through a real
// proxy. A link emulator in front of the service (no delay) counts the connections opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link_emulator.h"
#include "service/service_exchange.h"
#include "sim_fixture.h"
#include "tls_material.h"
#include "transport/warm_connection.h"

namespace railgrab {
namespace {

using testing::SimService;

constexpr const char* kPage = "/otn/login/init";
constexpr const char* kCheck = "/otn/login/checkUser";

// The clock of the service's event log.
std::int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class WarmConnectionTest : public ::testing::Test {
  protected:
    static railsim::Scenario WithProxies() {
        railsim::Scenario scenario = testing::TestScenario();
        scenario.proxyCount = 1;
        return scenario;
    }

    void SetUp() override {
        const std::string base = service_.Sim().ServiceBase();
        link_ = std::make_unique<railsim::LinkEmulator>(
            "127.0.0.1", std::stoi(base.substr(base.rfind(':') + 1)), std::chrono::milliseconds(0));
        link_->Start();
        settings_ = service_.Settings();
        settings_.serviceBase = "https://" + link_->Address();
    }

    WebAnswer Get(const std::string& proxy = {}) {
        return ExchangeText(settings_, cookies_,
                            ServiceRequest{kPage, "", "", PageHeaders(), proxy});
    }
    WebAnswer Post(const std::string& proxy = {}) {
        return PostForm(settings_, cookies_, kCheck, "_json_att=", proxy);
    }
    std::vector<railsim::Event> EventsOf(const std::string& path) {
        std::vector<railsim::Event> found;
        for (railsim::Event& e : service_.Sim().Events()) {
            if (e.path == path) found.push_back(std::move(e));
        }
        return found;
    }

    SimService service_{WithProxies(), true};
    std::unique_ptr<railsim::LinkEmulator> link_;
    ServiceSettings settings_;
    SharedCookies cookies_;
};

TEST_F(WarmConnectionTest, AThreadKeepsOneConnectionUnlessFreshOnesAreAsked) {
    struct Case {
        const char* name;
        bool viaProxy;
        bool warmThread;
        bool freshConnections;
        std::uint64_t connections;  // for the 6 requests below
    };
    const Case cases[] = {
        {"direct, warm", false, true, false, 1},
        {"proxy, warm", true, true, false, 1},
        {"direct, fresh asked", false, true, true, 6},
        {"thread without a warm connection", false, false, false, 6},
    };
    std::vector<std::vector<railsim::Event>> checks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_.Sim().ClearEvents();
        cookies_.Replace("JSESSIONID=fixed; tk=fixed");
        settings_.transport.freshConnections = c.freshConnections;
        const std::string proxy = c.viaProxy ? service_.Sim().ProxyAddresses()[0] : "";
        const std::uint64_t before = link_->Accepted();
        std::thread([&] {
            WarmConnection connection;
            std::optional<UseWarmConnection> use;
            if (c.warmThread) use.emplace(connection);
            EXPECT_TRUE(Post(proxy).answered);
            EXPECT_TRUE(Post(proxy).answered);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(Get(proxy).status, 200);
        }).join();
        EXPECT_EQ(link_->Accepted() - before, c.connections);
        for (const railsim::Event& e : service_.Sim().Events()) {
            EXPECT_EQ(e.source, c.viaProxy ? "127.0.0.11" : "127.0.0.1");
        }
        checks.push_back(EventsOf(kCheck));
    }
    // A kept connection changes no byte of a request: the same cookies give the same requests.
    for (const std::vector<railsim::Event>& run : checks) {
        ASSERT_EQ(run.size(), 2u);
        for (std::size_t i = 0; i < run.size(); ++i) {
            EXPECT_EQ(run[i].headers, checks[0][i].headers);
            EXPECT_EQ(run[i].body, checks[0][i].body);
        }
    }
}

TEST_F(WarmConnectionTest, ThreadsNeverShareAConnection) {
    constexpr int kThreads = 8;
    std::vector<int> answered(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            WarmConnection connection;
            const UseWarmConnection use(connection);
            SharedCookies cookies;
            for (int i = 0; i < 5; ++i) {
                answered[static_cast<std::size_t>(t)] +=
                    PostForm(settings_, cookies, kCheck, "_json_att=").answered;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(answered[static_cast<std::size_t>(t)], 5) << t;
    EXPECT_EQ(link_->Accepted(), static_cast<std::uint64_t>(kThreads));
}

TEST_F(WarmConnectionTest, AConnectionIsNeverReusedUnderOtherTrust) {
    // Another CA, which never signed the service's certificate: a connection checked under the
    // service's CA must not carry on once only that one is trusted.
    const testing::TempDir other;
    const railsim::TlsFiles stranger = railsim::EnsureTlsMaterial(other.Path() + "/tls");
    std::thread([&] {
        WarmConnection connection;
        const UseWarmConnection use(connection);
        EXPECT_TRUE(Post().answered);
        settings_.transport.caFile = stranger.caCert;
        EXPECT_FALSE(Post().answered);
    }).join();
}

TEST_F(WarmConnectionTest, AnEndedConnectionIsReplacedAndAPostIsNeverSentTwice) {
    struct Case {
        railsim::Fault fault;
        bool post;
        bool answered;         // what the caller of the faulted request gets
        std::size_t arrivals;  // how often the service saw it
    };
    const Case cases[] = {
        // The kept connection dies under the request: a GET goes again on a new one, unnoticed,
        // a POST gets no answer (the service may have acted on it) and does not go again.
        {{"reset", 0, "", 1}, false, true, 2},
        {{"reset", 0, "", 1}, true, false, 1},
        {{"stall", 50, "", 1}, true, false, 1},
        {{"truncate", 0, "", 1}, true, false, 1},
        // Closed behind a whole answer: the answer counts.
        {{"close", 0, "", 1}, false, true, 1},
        {{"close", 0, "", 1}, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.kind + (c.post ? " POST" : " GET"));
        const std::string path = c.post ? kCheck : kPage;
        std::int64_t returnedUs = 0;  // when the faulted request came back to its caller
        std::int64_t followedUs = 0;  // when the POST after it came back
        WebAnswer follow;
        std::thread([&] {
            SCOPED_TRACE(c.fault.kind + (c.post ? " POST" : " GET"));
            WarmConnection connection;
            const UseWarmConnection use(connection);
            ASSERT_EQ(Get().status, 200);  // opens the connection the next request finds
            service_.Sim().ClearEvents();
            service_.Sim().InjectFault(path, c.fault);
            const WebAnswer faulted = c.post ? Post() : Get();
            returnedUs = NowUs();
            EXPECT_EQ(faulted.answered, c.answered) << faulted.error;
            follow = Post();
            followedUs = NowUs();
            // The thread's next GET is answered, whatever happened to its connection.
            EXPECT_EQ(Get().status, 200);
        }).join();
        // A repetition goes out before the request returns; the service logs a dropped
        // connection only once it has dropped it, which may come later.
        std::vector<railsim::Event> arrivals;
        std::size_t followArrivals = 0;
        for (int wait = 0; wait < 6000; ++wait) {  // up to a minute on a loaded machine
            arrivals.clear();
            for (const railsim::Event& e : EventsOf(path)) {
                if (e.timeUs < returnedUs) arrivals.push_back(e);
            }
            if (std::any_of(arrivals.begin(), arrivals.end(), [&](const railsim::Event& e) {
                    return e.outcome.rfind("fault " + c.fault.kind, 0) == 0;
                })) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (const railsim::Event& e : EventsOf(kCheck)) {
            followArrivals += e.timeUs >= returnedUs && e.timeUs < followedUs;
        }
        ASSERT_EQ(arrivals.size(), c.arrivals);
        EXPECT_EQ(std::min_element(arrivals.begin(), arrivals.end(),
                                   [](const railsim::Event& a, const railsim::Event& b) {
                                       return a.timeUs < b.timeUs;
                                   })
                      ->outcome.rfind("fault " + c.fault.kind, 0),
                  0u);
        // The POST after it goes out once. After a close it may meet the connection before
        // the news of its end does: then it may still reach the service, but it gets no answer
        // and is not sent again.
        EXPECT_LE(followArrivals, 1u);
        if (follow.answered) {
            EXPECT_EQ(followArrivals, 1u);
        }
        if (c.fault.kind != "close") {
            EXPECT_TRUE(follow.answered) << follow.error;
        }
    }
}

// A kept connection that the service closed while it lay idle (after 5 s here) is not the
// next POST's end: the POST goes out once, on a connection that is open, and is answered.
TEST_F(WarmConnectionTest, APostAfterTheServiceClosedAnIdleConnectionIsAnswered) {
    std::thread([&] {
        WarmConnection connection;
        const UseWarmConnection use(connection);
        ASSERT_TRUE(Post().answered);
        std::this_thread::sleep_for(std::chrono::seconds(7));
        const WebAnswer after = Post();
        EXPECT_TRUE(after.answered) << after.error;
    }).join();
}

}  // namespace
}  // namespace railgrab
