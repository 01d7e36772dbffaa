// Injected faults, the event log and the control API.

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "sim_test.h"

namespace railsim::test {
namespace {

// Makes the simulator misbehave on demand and checks the result from both ends: what the client
// receives, and what the event log says happened. Faults are set in process or through the control
// API, and wait for the next request to their path. The log keeps growing while a simulator runs,
// so tests either count from a mark taken beforehand or rely on being the first to send anything.
// Where time matters, real time passes, and durations are checked by lower bounds, since a busy
// machine can only make them longer.
class FaultTest : public SimTest {
  protected:
    void SetUp() override { Start(); }
};

TEST_F(FaultTest, EachFaultKindOnce) {
    struct Case {
        Fault fault;
        std::function<void(const HttpResult&)> check;
    };
    const std::string path = "/otn/login/checkUser";
    // The number after the kind is in milliseconds where a kind uses time: 300 is checked below as
    // 0.3 seconds. The text serves the message kind, and the last number is how many requests the
    // fault hits.
    const Case cases[] = {
        {{"latency", 300, "", 1},
         [](const HttpResult& r) {
             EXPECT_GE(r.seconds, 0.3);
             EXPECT_NE(r.body.find(R"("flag":false)"), std::string::npos);
         }},
        {{"stall", 300, "", 1},
         [](const HttpResult& r) {
             // The same wait as latency, but it ends in a failed transfer with no body instead of
             // a late, whole answer.
             EXPECT_GE(r.seconds, 0.3);
             EXPECT_NE(r.code, CURLE_OK);
             EXPECT_TRUE(r.body.empty());
         }},
        {{"reset", 0, "", 1},
         [](const HttpResult& r) {
             EXPECT_NE(r.code, CURLE_OK);
             EXPECT_TRUE(r.body.empty());
         }},
        {{"http500", 0, "", 1},
         [](const HttpResult& r) {
             EXPECT_EQ(r.status, 500);
             EXPECT_NE(r.body.find("500"), std::string::npos);
         }},
        {{"truncate", 0, "", 1},
         [](const HttpResult& r) {
             // The transfer itself fails, so a client can notice the cut without parsing. The part
             // that did arrive stops before the flag.
             EXPECT_NE(r.code, CURLE_OK);
             EXPECT_LT(r.body.size(), 100u);
             EXPECT_EQ(r.body.find("flag"), std::string::npos);
         }},
        // On a fresh connection a close behind the answer does not show: the answer is whole.
        {{"close", 0, "", 1},
         [](const HttpResult& r) {
             EXPECT_EQ(r.code, CURLE_OK);
             EXPECT_NE(r.body.find(R"("flag":false)"), std::string::npos);
         }},
        {{"malformed", 0, "", 1},
         [](const HttpResult& r) {
             // Here the transfer succeeds, and only parsing the body reveals the fault.
             EXPECT_EQ(r.code, CURLE_OK);
             EXPECT_FALSE(nlohmann::json::accept(r.body));
         }},
        {{"message", 0, "系统繁忙", 1},
         [](const HttpResult& r) {
             EXPECT_NE(r.body.find(R"("messages":["系统繁忙"])"), std::string::npos);
         }},
        {{"busy", 0, "", 1},
         [](const HttpResult& r) {
             EXPECT_NE(r.body.find("网络可能存在问题，请您重试一下！"), std::string::npos);
         }},
        {{"empty", 0, "", 1},
         [](const HttpResult& r) {
             // The body is as empty as after a reset or a stall; the clean transfer and status 200
             // tell this case apart.
             EXPECT_EQ(r.code, CURLE_OK);
             EXPECT_EQ(r.status, 200);
             EXPECT_TRUE(r.body.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.kind);
        // Events of earlier cases stay in the log, so this mark picks out the two requests of the
        // current case.
        const std::size_t before = sim->Events().size();
        sim->InjectFault(path, c.fault);
        // A new client for each case starts on a fresh connection, so one dropped by the previous
        // fault cannot affect this one.
        SimClient client = Client();
        c.check(client.Post(path, "_json_att="));
        // The fault was for one request only.
        EXPECT_NE(client.Post(path, "_json_att=").body.find(R"("flag":false)"), std::string::npos);
        // A dropped connection is logged once it is dropped, which may come after the next
        // request is logged: the faulted request is the one that arrived first.
        std::vector<railsim::Event> added;
        // Waits at most 500 times 10 ms, about five seconds, and stops as soon as both events are
        // there.
        for (int i = 0; i < 500 && added.size() < 2; ++i) {
            const std::vector<railsim::Event> events = sim->Events();
            added.assign(events.begin() + static_cast<std::ptrdiff_t>(before), events.end());
            if (added.size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Stops the test here if events are missing, because min_element on an empty list gives
        // end(), which must not be dereferenced.
        ASSERT_EQ(added.size(), 2u);
        const auto first = std::min_element(
            added.begin(), added.end(),
            [](const railsim::Event& a, const railsim::Event& b) { return a.timeUs < b.timeUs; });
        // rfind with position 0 tests for a prefix, so the outcome may say more after the fault's
        // kind.
        EXPECT_EQ(first->outcome.rfind("fault " + c.fault.kind, 0), 0u) << first->outcome;
    }
}

// The first query meets the fault and uses up its count of 1. The second is turned away all the
// same, because the ban holds for the address and not for a number of requests. Both have to
// arrive within the 500 ms of the ban.
TEST_F(FaultTest, BanFaultShutsOutTheAddress) {
    sim->InjectFault("/otn/leftTicket/queryZ", {"ban", 500, "", 1});
    SimClient client = Client();
    EXPECT_NE(Query(client, TravelDate()).body.find("网络可能存在问题"), std::string::npos);
    EXPECT_NE(Query(client, TravelDate()).body.find("网络可能存在问题"), std::string::npos);
    // Longer than the 500 ms ban, even if that were counted from the second query.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // 39 fields in G1's entry mean a full ticket answer, which the busy message does not have.
    EXPECT_EQ(EntryFields(Query(client, TravelDate()).body, "G1").size(), 39u);
}

TEST_F(FaultTest, EventLogRecordsEveryRequest) {
    SimClient client = Client();
    // Event times are compared with this value, so the log has to use the steady clock too;
    // wall-clock times would have another starting point.
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(Login(client, "alice", "secret1"));
    Query(client, TravelDate());
    const auto events = sim->Events();
    // Login makes the first five requests and the query the sixth. The arrays below follow that
    // order, and the assertion keeps the loop within their bounds.
    ASSERT_EQ(events.size(), 6u);
    const char* const paths[] = {"/otn/login/init",
                                 "/otn/passcodeNew/getPassCodeNew",
                                 "/otn/passcodeNew/checkRandCodeAnsyn",
                                 "/otn/login/loginAysnSuggest",
                                 "/otn/login/userLogin",
                                 "/otn/leftTicket/queryZ"};
    const char* const outcomes[] = {"login page",     "captcha",   "captcha right",
                                    "login accepted", "logged in", "showed tickets"};
    const std::string session = client.Cookie("JSESSIONID");
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].path, paths[i]);
        EXPECT_EQ(events[i].outcome, outcomes[i]);
        EXPECT_EQ(events[i].source, "127.0.0.1");
        // This holds for the first event too, which arrived before the client had a cookie: the
        // log names the session that the login page opened, and logging in keeps it.
        EXPECT_EQ(events[i].session, session);
        EXPECT_GE(events[i].timeUs,
                  std::chrono::duration_cast<std::chrono::microseconds>(before.time_since_epoch())
                      .count());
        EXPECT_GE(events[i].answeredUs, events[i].timeUs);
        if (i > 0) {
            EXPECT_GE(events[i].timeUs, events[i - 1].timeUs);
        }
    }
    // The query is logged as sent, without the question mark; the body below is likewise the raw
    // form text.
    EXPECT_EQ(events[1].query, "module=login&rand=sjrand&0.18218983666535804");
    EXPECT_EQ(events[2].body, std::string("randCode=") + kRightAnswer + "&rand=sjrand");
    bool sawUserAgent = false;
    for (const auto& [name, value] : events[0].headers) sawUserAgent |= name == "User-Agent";
    EXPECT_TRUE(sawUserAgent);
    // The bound is inclusive: asking from event 4 returns events 4 and 5.
    EXPECT_EQ(sim->EventsSince(events[4].timeUs).size(), 2u);
}

// The steps share one log, and the checks on its first and last entries depend on their order: the
// seat change comes first, the faulted login page last.
TEST_F(FaultTest, ControlApiOverHttp) {
    httplib::Client control(sim->ControlBase());
    const std::string date = TravelDate();
    const auto seats = control.Post(
        "/seats",
        nlohmann::json{{"train", "G1"}, {"date", date}, {"class", "一等座"}, {"count", 3}}.dump(),
        "application/json");
    ASSERT_TRUE(seats);
    EXPECT_EQ(seats->status, 200);
    EXPECT_EQ(sim->Seats("G1", date, "一等座"), 3);
    // The class is the UTF-8 form of the name used above, percent-encoded, three bytes for each
    // character.
    const auto read = control.Get(
        ("/seats?train=G1&date=" + date + "&class=%E4%B8%80%E7%AD%89%E5%BA%A7").c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ(nlohmann::json::parse(read->body).at("count"), 3);

    const auto fault = control.Post(
        "/fault", R"({"path":"/otn/login/init","kind":"http500","count":1})", "application/json");
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->status, 200);
    EXPECT_EQ(Client().Get("/otn/login/init").status, 500);
    const auto badKind = control.Post("/fault", R"({"kind":"explode"})", "application/json");
    ASSERT_TRUE(badKind);
    EXPECT_EQ(badKind->status, 400);

    const auto events = control.Get("/events?since=0");
    ASSERT_TRUE(events);
    const auto list = nlohmann::json::parse(events->body).at("events");
    ASSERT_FALSE(list.empty());
    // The refused fault came after this request, yet the login page is still the last entry, so
    // that refusal left no event behind it.
    EXPECT_EQ(list.back().at("path"), "/otn/login/init");
    EXPECT_EQ(list.back().at("outcome"), "fault http500");
    EXPECT_EQ(list.front().at("method"), "CONTROL");  // the seat change itself

    const auto scenario =
        control.Post("/scenario", nlohmann::json{{"demo", true}}.dump(), "application/json");
    ASSERT_TRUE(scenario);
    // Read in process, this shows that the HTTP request replaced the scenario in force. at(0)
    // throws if there are no accounts.
    EXPECT_EQ(sim->CurrentScenario().accounts.at(0).userName, "railgrab_demo");
    const auto orders = control.Get("/orders");
    ASSERT_TRUE(orders);
    EXPECT_EQ(orders->body, R"({"orders":[]})");
}

}  // namespace
}  // namespace railsim::test
