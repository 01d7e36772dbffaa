// Login, captcha and passenger list against the simulated service over real TLS.
#include <gtest/gtest.h>

#include "transport/text.h"
#include "wire_support.h"

namespace railgrab::testing {
namespace {

// Each test drives a new client against one simulated service that the whole suite shares, then
// judges it by the outcomes it returns and by the service's log of requests: which paths were
// asked, with what body, headers and cookies. The service lives from SetUpTestSuite to
// TearDownTestSuite, while SetUp wipes the log and the planted faults before each test. A count of
// events therefore covers only the requests since the last wipe, and a test that checks one step
// of many wipes the log again itself.
class LoginWire : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { service_ = std::make_unique<SimService>(WireScenario()); }
    static void TearDownTestSuite() { service_.reset(); }
    void SetUp() override {
        // Without this, exact counts such as the single captcha check after a login would include
        // requests of earlier tests.
        service_->Sim().ClearEvents();
        // A fault that an earlier test planted but never used up would otherwise hit the next
        // request on its path.
        service_->Sim().ClearFaults();
    }
    static void LoseNextAnswerOn(const std::string& path) {
        railsim::Fault reset;
        reset.kind = "reset";
        // One loss only: the next request on the path loses its answer, later ones are answered
        // again.
        reset.count = 1;
        service_->Sim().InjectFault(path, reset);
    }
    static std::unique_ptr<SimService> service_;
};
// Null until SetUpTestSuite runs, so it can be used from SetUp and the test bodies but not while
// statics are initialised.
std::unique_ptr<SimService> LoginWire::service_;

// One fetch is two requests: the login page, whose answer brings JSESSIONID, then the picture,
// which sends that cookie back. Two fetches must therefore log two pages and two pictures.
TEST_F(LoginWire, CaptchaFetchStartsTheSession) {
    const auto client = service_->MakeClient();
    const std::string first = client->GetCaptchaImage();
    const std::string second = client->GetCaptchaImage();
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ("\xFF\xD8", first.substr(0, 2));  // a JPEG file as the service sent it

    const auto pages = EventsOn(service_->Sim(), "/otn/login/init");
    ASSERT_EQ(2u, pages.size());
    // Only the first page request can show this, as the client already holds the session cookie
    // when the second fetch begins.
    EXPECT_EQ("<none>", Header(pages[0], "Cookie"));  // nothing collected yet
    EXPECT_EQ("text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8",
              Header(pages[0], "Accept"));
    EXPECT_EQ("<none>", Header(pages[0], "Referer"));

    const auto pictures = EventsOn(service_->Sim(), "/otn/passcodeNew/getPassCodeNew");
    ASSERT_EQ(2u, pictures.size());
    for (const railsim::Event& e : pictures) {
        EXPECT_EQ("GET", e.method);
        // The number at the end is the same for both fetches: it is a fixed part of the query, not
        // drawn anew for each picture.
        EXPECT_EQ("module=login&rand=sjrand&0.18218983666535804", e.query);
        EXPECT_EQ(service_->Sim().ServiceBase() + "/otn/login/init", Header(e, "Referer"));
        EXPECT_NE(std::string::npos, Header(e, "User-Agent").find("Chrome/39.0.2171.95"));
        EXPECT_NE(std::string::npos, Header(e, "Cookie").find("JSESSIONID="));
    }
    EXPECT_NE(std::string::npos, client->SessionCookies.Read().find("JSESSIONID="));
}

TEST_F(LoginWire, WrongOrEmptyCaptchaStopsAfterTheCheck) {
    const auto client = service_->MakeClient();
    client->GetCaptchaImage();
    const auto& account = service_->Scenario().accounts.front();
    // The empty answer is sent to the service like a wrong one, as "randCode=&rand=sjrand", and is
    // not turned down inside the client.
    for (const std::string& answer : {CaptchaAnswer({1, 3}), std::string()}) {
        service_->Sim().ClearEvents();
        EXPECT_EQ(StepOutcome::kBadCaptcha,
                  client->Login(account.userName, account.password, answer).outcome);
        const auto events = service_->Sim().Events();
        // The check is the only request, so neither the user name nor the password leaves the
        // client once the captcha has failed.
        ASSERT_EQ(1u, events.size());
        EXPECT_EQ("/otn/passcodeNew/checkRandCodeAnsyn", events[0].path);
        EXPECT_EQ("randCode=" + answer + "&rand=sjrand", events[0].body);
    }
}

// A login is three requests after the picture: the captcha check, the account and password, then
// userLogin. Each is expected exactly once.
TEST_F(LoginWire, RightLoginSendsEncodedAccountAndCollectsTheLoginCookie) {
    const auto client = service_->MakeClient();
    std::string message = "untouched";
    ASSERT_TRUE(service_->LogIn(*client, &message));
    EXPECT_EQ("untouched", message);  // written only on failure

    const std::string answer = service_->RightCaptchaAnswer();
    EXPECT_EQ("110.5,35,182,115", answer);
    const auto check = EventsOn(service_->Sim(), "/otn/passcodeNew/checkRandCodeAnsyn");
    ASSERT_EQ(1u, check.size());
    // The commas of the captcha answer go out bare, unlike the account fields below, which are
    // percent-encoded.
    EXPECT_EQ("randCode=110.5,35,182,115&rand=sjrand", check[0].body);
    EXPECT_EQ("XMLHttpRequest", Header(check[0], "X-Requested-With"));
    EXPECT_EQ("application/x-www-form-urlencoded; charset=UTF-8", Header(check[0], "Content-Type"));
    EXPECT_EQ("1", Header(check[0], "Upgrade-Insecure-Requests"));
    // The picture request names Chrome/39.0.2171.95 instead, so the two kinds of request keep
    // separate header sets.
    EXPECT_NE(std::string::npos, Header(check[0], "User-Agent").find("Chrome/49.0.2623.75"));

    const auto login = EventsOn(service_->Sim(), "/otn/login/loginAysnSuggest");
    ASSERT_EQ(1u, login.size());
    // The user name is encoded byte by byte from UTF-8, so one Chinese character becomes three %XX
    // groups. In the password %26, %2B and %3D stand for "&", "+" and "="; sent bare, "&" would
    // end the field early and "+" would be read as a blank.
    EXPECT_EQ(
        "loginUserDTO.user_name=%E6%97%85%E5%AE%A2a%40b.c&userDTO.password=p%26ss%2Bw%3D1"
        "&randCode=110.5,35,182,115",
        login[0].body);
    const auto userLogin = EventsOn(service_->Sim(), "/otn/login/userLogin");
    ASSERT_EQ(1u, userLogin.size());
    EXPECT_EQ("_json_att=", userLogin[0].body);
    EXPECT_NE(std::string::npos, client->SessionCookies.Read().find("tk="));
}

TEST_F(LoginWire, RefusedLoginReturnsTheServiceMessage) {
    const auto client = service_->MakeClient();
    client->GetCaptchaImage();
    // The captcha answer is right, so the refusal can only come from the second step, and
    // userLogin must not follow.
    const StepResult result = client->Login(service_->Scenario().accounts.front().userName, "wrong",
                                            service_->RightCaptchaAnswer());
    EXPECT_EQ(StepOutcome::kRefused, result.outcome);
    EXPECT_NE(std::string::npos, result.message.find("密码输入错误")) << result.message;
    EXPECT_TRUE(EventsOn(service_->Sim(), "/otn/login/userLogin").empty());
}

// A login step whose answer never arrives is a network failure, not a wrong captcha nor a
// refused password (nor a login without its cookie).
TEST_F(LoginWire, LostAnswerAtALoginStepIsANetworkFailure) {
    const auto& account = service_->Scenario().accounts.front();
    for (const std::string path : {"/otn/passcodeNew/checkRandCodeAnsyn",
                                   "/otn/login/loginAysnSuggest", "/otn/login/userLogin"}) {
        SCOPED_TRACE(path);
        // A new client for each path, so no cookies carry over. The later the path, the more has
        // already succeeded: when the userLogin answer is lost, captcha and password have both
        // been accepted, and the outcome is still kNoAnswer.
        const auto client = service_->MakeClient();
        ASSERT_GE(client->GetCaptchaImage().size(), 2u);
        LoseNextAnswerOn(path);
        EXPECT_EQ(StepOutcome::kNoAnswer,
                  client->Login(account.userName, account.password, service_->RightCaptchaAnswer())
                      .outcome);
    }
}

TEST_F(LoginWire, LostPictureIsEmptyBytes) {
    const auto client = service_->MakeClient();
    LoseNextAnswerOn("/otn/passcodeNew/getPassCodeNew");
    // The call returns only bytes and no outcome, so an empty string is how its caller learns of
    // the failure.
    EXPECT_EQ("", client->GetCaptchaImage());
}

TEST_F(LoginWire, PassengersAfterLoginKeepEveryName) {
    const auto client = service_->MakeClient();
    ASSERT_TRUE(service_->LogIn(*client));
    service_->Sim().ClearEvents();
    std::vector<PassengerRecord> passengers;
    EXPECT_EQ(StepOutcome::kOk, client->LoadPassengers(passengers).outcome);
    EXPECT_EQ(StepOutcome::kOk,
              client->LoadPassengers(passengers).outcome);  // appends the same again

    const auto& expected = service_->Scenario().accounts.front().passengers;
    // LoadPassengers adds to the list and does not clear it, so two loads give every passenger
    // twice. A caller that wants a fresh list must empty it first.
    ASSERT_EQ(2 * expected.size(), passengers.size());
    for (std::size_t i = 0; i < passengers.size(); ++i) {
        // The remainder maps the second half back to the start: with three passengers, record 3 is
        // compared with passenger 0 again.
        const railsim::Passenger& want = expected[i % expected.size()];
        const PassengerRecord& got = passengers[i];
        EXPECT_EQ(want.name, got.passenger_name);
        EXPECT_EQ(want.sexCode == "M" ? "男" : "女", got.sex_name);
        EXPECT_EQ(want.type, got.passenger_type);
        EXPECT_EQ(want.typeName, got.passenger_type_name);
        EXPECT_EQ(want.idTypeCode, got.passenger_id_type_code);
        EXPECT_EQ(want.idTypeName, got.passenger_id_type_name);
        EXPECT_EQ(want.idNo, got.passenger_id_no);
        EXPECT_EQ(want.mobile, got.mobile_no);
    }

    const auto pages = EventsOn(service_->Sim(), "/otn/confirmPassenger/initDc");
    const auto lists = EventsOn(service_->Sim(), "/otn/confirmPassenger/getPassengerDTOs");
    ASSERT_EQ(2u, pages.size());
    ASSERT_EQ(2u, lists.size());
    EXPECT_EQ("_json_att=", pages[0].body);
    EXPECT_EQ("XMLHttpRequest", Header(pages[0], "X-Requested-With"));
    const std::string prefix = "_json_att=&REPEAT_SUBMIT_TOKEN=";
    // This must stop the test on a mismatch: with a body shorter than the prefix, the unsigned
    // subtraction below would wrap round to a huge number.
    ASSERT_EQ(prefix, lists[0].body.substr(0, prefix.size()));
    EXPECT_EQ(32u, lists[0].body.size() - prefix.size());  // the page's token
    EXPECT_EQ(service_->Sim().ServiceBase() + "/otn/confirmPassenger/initDc",
              Header(lists[0], "Referer"));
    EXPECT_NE(std::string::npos, Header(lists[0], "User-Agent").find("Chrome/39.0.2171.95"));
    EXPECT_EQ("<none>", Header(lists[0], "X-Requested-With"));
}

// Captcha, login and passengers all run on the session cookies, none on the order cookies.
TEST_F(LoginWire, SessionStepsUseTheSessionCookies) {
    const auto client = service_->MakeClient();
    // The marks go in before the login, so that even the first request shows which store its
    // cookies came from.
    MarkCookieStores(*client);
    ASSERT_TRUE(service_->LogIn(*client));
    std::vector<PassengerRecord> passengers;
    EXPECT_EQ(StepOutcome::kOk, client->LoadPassengers(passengers).outcome);
    const auto events = service_->Sim().Events();
    EXPECT_EQ(7u, events.size());  // picture (2), login (3), passengers (2)
    for (const railsim::Event& e : events) EXPECT_EQ("session", CookieStoreOf(e)) << e.path;
}

TEST_F(LoginWire, PassengersWithoutLoginLeaveTheList) {
    const auto client = service_->MakeClient();
    // One blank record stands in the list beforehand, to show that a failed load neither clears
    // the list nor adds to it.
    std::vector<PassengerRecord> passengers(1);
    const StepResult result = client->LoadPassengers(passengers);
    EXPECT_NE(StepOutcome::kOk, result.outcome);
    EXPECT_EQ(1u, passengers.size());
    const auto lists = EventsOn(service_->Sim(), "/otn/confirmPassenger/getPassengerDTOs");
    ASSERT_EQ(1u, lists.size());
    // The list is asked for even without a login; what follows the prefix as token is left open
    // here.
    EXPECT_EQ(0u, lists[0].body.find("_json_att=&REPEAT_SUBMIT_TOKEN="));
}

}  // namespace
}  // namespace railgrab::testing
