// What the control API refuses: seats it cannot set and scenarios of the wrong shape, which
// leave the scenario in force untouched; and the sessions it ends.

#include <httplib.h>

#include "sim_test.h"

namespace railsim::test {
namespace {

// Each test starts the simulator and then works it from two sides: control requests over HTTP, and
// service requests from clients that log in. A refusal is checked twice, by status 400 with an
// error text and by a second look at the state, such as a seat count, the scenario's text or a
// login that still holds. A held login doubles as the probe for a reload, because loading a
// scenario ends sessions. The order therefore matters: state is read before the refused requests,
// compared after them, and a request that is accepted comes last.
class ControlTest : public SimTest {
  protected:
    void SetUp() override { Start(); }

    // The answer's status, and its "error" text ("" when it has none).
    std::pair<int, std::string> Post(const std::string& path, const std::string& body) {
        httplib::Client control(sim->ControlBase());
        const auto answer = control.Post(path, body, "application/json");
        // Status 0 is none that HTTP uses, so a lost answer fails the caller's comparison with 400
        // or 200 instead of dereferencing an empty result.
        if (!answer) return {0, "no answer"};
        // With exceptions off, a body that is not JSON gives a discarded value. is_object() is
        // false for it, which also keeps contains() and at() below from being reached.
        const auto j = nlohmann::json::parse(answer->body, nullptr, false);
        const bool hasError = j.is_object() && j.contains("error") && j.at("error").is_string();
        return {answer->status, hasError ? j.at("error").get<std::string>() : ""};
    }

    // The scenario as the control API prints it. Tests compare this text byte for byte, so a
    // change in any printed field shows.
    std::string ScenarioInForce() {
        httplib::Client control(sim->ControlBase());
        const auto answer = control.Get("/scenario");
        return answer ? answer->body : "no answer";
    }

    // Asks the service with the client's own cookies, so the answer is what that client would
    // meet. The search text has no space after the colon and matches compact JSON only.
    bool LoggedIn(SimClient& client) {
        return client.Post("/otn/login/checkUser", "_json_att=").body.find(R"("flag":true)") !=
               std::string::npos;
    }
};

// A lapsed login: the account's sessions end (another account's stay), every logged-in path
// answers as without a login, and a new login page starts a fresh session that logs in again.
TEST_F(ControlTest, EndedSessionsAnswerAsNotLoggedInUntilANewLogin) {
    SimClient alice = Client();
    SimClient bob = Client();
    ASSERT_TRUE(Login(alice, "alice", "secret1"));
    ASSERT_TRUE(Login(bob, "bob", "secret2"));
    // Read now, because the later login replaces this cookie in the client.
    const std::string oldSession = alice.Cookie("JSESSIONID");

    httplib::Client control(sim->ControlBase());
    const auto ended = control.Post("/sessions/end", R"({"account":"alice"})", "application/json");
    ASSERT_TRUE(ended);
    // The count covers alice's one session; ending bob's as well would give 2.
    EXPECT_EQ(ended->body, R"({"ended":1})");
    EXPECT_EQ(Post("/sessions/end", R"({"account":7})").first, 400);

    EXPECT_NE(alice.Post("/otn/login/checkUser", "_json_att=").body.find(R"("flag":false)"),
              std::string::npos);
    // This path reports the missing login as a message text, not as a flag, hence the different
    // search.
    EXPECT_NE(
        alice.Post("/otn/leftTicket/submitOrderRequest", "secretStr=x").body.find("用户未登录"),
        std::string::npos);
    EXPECT_TRUE(LoggedIn(bob));
    // Zero also shows that the two requests alice made since then did not bring a session of hers
    // back.
    EXPECT_EQ(sim->EndSessions("alice"), 0);

    ASSERT_TRUE(Login(alice, "alice", "secret1"));
    EXPECT_NE(alice.Cookie("JSESSIONID"), oldSession);
    EXPECT_TRUE(LoggedIn(alice));
}

// Each case spoils one field of a request that is otherwise right. The same helper with good
// values is accepted at the end, so the refusals come from the spoiled field alone.
TEST_F(ControlTest, SeatsItCannotSetAreRefused) {
    const std::string date = TravelDate();
    const auto body = [](const std::string& train, const std::string& day,
                         const std::string& seatClass) {
        // The count of 5 differs from the 8 seats at the start, so a change that slipped through
        // can be told from no change.
        return nlohmann::json{{"train", train}, {"date", day}, {"class", seatClass}, {"count", 5}}
            .dump();
    };
    const std::pair<const char*, std::string> cases[] = {
        {"a train that does not run", body("G999", date, "一等座")},
        {"a class the train lacks", body("G1", date, "硬卧")},
        {"a class the service does not know", body("G1", date, "豪华座")},
        {"no date", body("G1", "2019-13-40", "一等座")},
        {"a count that is a text",
         R"({"train":"G1","date":")" + date + R"(","class":"一等座","count":"5"})"},
    };
    for (const auto& [name, json] : cases) {
        const auto [status, error] = Post("/seats", json);
        EXPECT_EQ(status, 400) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    EXPECT_EQ(sim->Seats("G1", date, "一等座"), 8);
    EXPECT_EQ(Post("/seats", body("G1", date, "一等座")).first, 200);
    EXPECT_EQ(sim->Seats("G1", date, "一等座"), 5);
}

TEST_F(ControlTest, ScenarioOfTheWrongShapeIsRefusedAndTheOldOneStays) {
    const std::string before = ScenarioInForce();
    SimClient client = Client();
    ASSERT_TRUE(Login(client, "alice", "secret1"));
    // All of these parse as JSON, so it is their shape that is refused, not their syntax. The
    // queueSeconds cases go through a text, a boolean, a fraction and 9999999999, which is beyond
    // the 2147483647 of a 32-bit int. The last two have no object at the top level.
    const char* const cases[] = {
        R"({"trains":"x"})",
        R"({"trains":[1]})",
        R"({"trains":[{"code":"G2","seats":{"二等座":"5"}}]})",
        R"({"trains":[{"code":"G2","seats":{"豪华座":5}}]})",
        R"({"trains":[{"code":7}]})",
        R"({"accounts":{"userName":"carol"}})",
        R"({"accounts":[{"userName":"carol","passengers":"张三"}]})",
        R"({"releases":[{"trainCode":"G1","seatClass":"豪华座"}]})",
        R"({"queueSeconds":"abc"})",
        R"({"queueSeconds":true})",
        R"({"queueSeconds":2.5})",
        R"({"queueSeconds":9999999999})",
        R"({"nightlyClosure":1})",
        R"({"captchaRightTiles":"25"})",
        R"({"captchaRightTiles":[2,"5"]})",
        R"({"stationNames":{"VNP":1}})",
        R"({"providerMode":null})",
        R"([{"queueSeconds":2}])",
        R"("demo")",
    };
    for (const char* json : cases) {
        const auto [status, error] = Post("/scenario", json);
        EXPECT_EQ(status, 400) << json;
        EXPECT_FALSE(error.empty()) << json;
    }
    EXPECT_EQ(ScenarioInForce(), before);
    EXPECT_TRUE(LoggedIn(client));  // a load would have ended the session

    // The scenario's own file loads back; unknown keys are passed over.
    nlohmann::json same = nlohmann::json::parse(before);
    same["comment"] = "ignored";
    EXPECT_EQ(Post("/scenario", same.dump()).first, 200);
    EXPECT_EQ(ScenarioInForce(), before);
    // Even a load that changes nothing in the scenario ends the sessions, which is what gives the
    // earlier login check its meaning.
    EXPECT_FALSE(LoggedIn(client));
}

}  // namespace
}  // namespace railsim::test
