// The per-address query limit, the proxy provider and requests through the real proxies.

#include <httplib.h>

#include "sim_test.h"

namespace railsim::test {
namespace {

// Checks who the simulator takes a request to come from and what it does with that address:
// counting its queries, banning it, or logging the proxy it came through. Tests call Start
// themselves, because they differ in scenario and in whether the proxies run. Some load further
// scenarios into the running simulator, so one start serves several cases. The limit tests depend
// on real time: queries have to follow each other quickly enough to share a one-second window.
class LimitsTest : public SimTest {};

// Returns the address list as one text. A failed request gives a text of its own, so the empty
// mode, which expects "", cannot pass on a provider that is down.
std::string Provider(const Simulator& sim) {
    httplib::Client provider(sim.ProviderBase());
    const auto answer = provider.Get("/pull/getfreeip/");
    return answer ? answer->body : "<no answer>";
}

TEST_F(LimitsTest, TooManyQueriesFromOneAddressGetTheBusyAnswer) {
    struct Case {
        const char* limitAnswer;
        const char* expected;
    };
    const Case cases[] = {
        {"busy", R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,)"
                 R"("messages":["网络可能存在问题，请您重试一下！"],"validateMessages":{}})"},
        {"empty", ""},
    };
    Start();
    for (const Case& c : cases) {
        Scenario scenario = TestScenario();
        scenario.queriesPerSecondLimit = 3;
        scenario.limitAnswer = c.limitAnswer;
        // The second case may begin within the same second as the first, so it relies on the load
        // to clear the address's count.
        sim->LoadScenario(scenario);
        SimClient client = Client();
        std::vector<std::string> answers;
        // With a limit of 3, queries 0 to 2 are answered in full and query 3 gets the limit
        // answer. They are sent before anything is checked, to stay within one second.
        for (int i = 0; i < 4; ++i) answers.push_back(Query(client, TravelDate()).body);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(EntryFields(answers[i], "G1").size(), 39u) << i;
        EXPECT_EQ(answers[3], c.expected);
        // The other paths are not counted.
        EXPECT_EQ(client.Get("/otn/login/init").status, 200);
    }
}

TEST_F(LimitsTest, BanKeepsTheAddressOutForItsPeriod) {
    Scenario scenario = TestScenario();
    scenario.queriesPerSecondLimit = 1;
    scenario.banSeconds = 2;
    Start(scenario);
    SimClient client = Client();
    EXPECT_EQ(EntryFields(Query(client, TravelDate()).body, "G1").size(), 39u);
    // The second query exceeds the limit of 1 and starts the two-second ban.
    EXPECT_NE(Query(client, TravelDate()).body.find("网络可能存在问题"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // past the one-second window
    // After 1.1 seconds the window alone would let this query through, so the refusal can only
    // come from the ban, which has time left.
    EXPECT_NE(Query(client, TravelDate()).body.find("网络可能存在问题"), std::string::npos);
}

TEST_F(LimitsTest, RequestsThroughAProxyShowTheProxysAddress) {
    Start(TestScenario(), true);
    const auto proxies = sim->ProxyAddresses();
    ASSERT_EQ(proxies.size(), 2u);
    EXPECT_EQ(Provider(*sim), proxies[0] + "\n" + proxies[1] + "\n");
    for (std::size_t i = 0; i < proxies.size(); ++i) {
        SimClient client = Client(proxies[i]);
        const HttpResult answer = Query(client, TravelDate());
        ASSERT_EQ(answer.code, CURLE_OK) << curl_easy_strerror(answer.code);
        EXPECT_EQ(EntryFields(answer.body, "G1").size(), 39u);
        const auto events = sim->Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().source, "127.0.0." + std::to_string(11 + i));
        EXPECT_EQ(events.back().outcome, "showed tickets");
    }
    SimClient direct = Client();
    Query(direct, TravelDate());
    EXPECT_EQ(sim->Events().back().source, "127.0.0.1");
}

TEST_F(LimitsTest, ProviderModes) {
    Start(TestScenario(), true);
    // Read once, before the loads below, so the expected lists also require the proxies to keep
    // their addresses when a scenario is loaded.
    const auto proxies = sim->ProxyAddresses();
    const std::pair<const char*, std::string> cases[] = {
        {"normal", proxies[0] + "\n" + proxies[1] + "\n"},
        {"single", proxies[0] + "\n"},
        {"empty", ""},
    };
    for (const auto& [mode, expected] : cases) {
        Scenario scenario = TestScenario();
        scenario.providerMode = mode;
        sim->LoadScenario(scenario);
        EXPECT_EQ(Provider(*sim), expected) << mode;
    }
    Scenario slow = TestScenario();
    slow.providerMode = "slow";
    slow.providerSlowMs = 300;
    sim->LoadScenario(slow);
    // Taken after the load, so the 300 ms are measured on the fetch alone. The slow mode delays
    // the list but still delivers all of it.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Provider(*sim), proxies[0] + "\n" + proxies[1] + "\n");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace railsim::test
