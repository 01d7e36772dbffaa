// Login: cookies, the captcha picture and its check, the password step, the session checks.

#include "captcha.h"
#include "sim_test.h"

namespace railsim::test {
namespace {

// Width and height from a JPEG's start-of-frame segment.
std::pair<int, int> JpegSize(const std::string& jpeg) {
    // A JPEG opens with the two bytes ff d8, so the first segment starts at index 2. The bound i +
    // 9 < size keeps the furthest read below, at i + 8, inside the string, and a cut-off picture
    // ends the loop instead.
    for (std::size_t i = 2; i + 9 < jpeg.size();) {
        if (static_cast<unsigned char>(jpeg[i]) != 0xff) return {0, 0};
        const unsigned char marker = static_cast<unsigned char>(jpeg[i + 1]);
        const int length = (static_cast<unsigned char>(jpeg[i + 2]) << 8) |
                           static_cast<unsigned char>(jpeg[i + 3]);
        // Markers c0 to c2 are the baseline, extended and progressive frame headers. After the
        // marker, the length and a precision byte, the height comes at i + 5 and the width at i +
        // 7, both high byte first, so the pair is built in the opposite order to the file. A width
        // stored as 01 25 gives 256 + 37 = 293.
        if (marker >= 0xc0 && marker <= 0xc2) {
            const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(jpeg[k]); };
            return {(byte(i + 7) << 8) | byte(i + 8), (byte(i + 5) << 8) | byte(i + 6)};
        }
        // The stored length counts its own two bytes but not the two marker bytes. A segment of
        // length 16 therefore moves i on by 18, onto the next ff.
        i += 2 + static_cast<std::size_t>(length);
    }
    // A size of 0 by 0 stands for no frame header found, so a broken picture fails a comparison
    // with real dimensions.
    return {0, 0};
}

// Tiles are numbered row by row: the first four points lie at y 35 to 50, the last four at y 110
// to 117. The captcha answers further down reuse points from this table, so 110.5,35 is tile 2 and
// 33.5,111.5 is tile 5.
TEST(CaptchaTiles, TheEightAnswerPointsFallInTheirTiles) {
    const double points[8][2] = {{38.5, 40},    {110.5, 35}, {180, 42},  {253, 50},
                                 {33.5, 111.5}, {109, 110},  {182, 115}, {255, 117}};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(TileOfPoint(points[k][0], points[k][1]), k + 1);
    EXPECT_EQ(TileOfPoint(74, 40), 0);  // the gap between tiles 1 and 2
}

class LoginTest : public SimTest {
  protected:
    // The simulator is already running when a test body begins. A test that needs other settings
    // swaps them in with LoadScenario rather than starting again.
    void SetUp() override { Start(); }
};

TEST_F(LoginTest, LoginPageSetsTheBalancerCookies) {
    SimClient client = Client();
    const HttpResult page = client.Get("/otn/login/init");
    ASSERT_EQ(page.code, CURLE_OK);
    // The checks below index the cookies by position, so both their number and their order are
    // part of what is tested, and a wrong count has to stop the test here.
    ASSERT_EQ(page.setCookies.size(), 3u);
    EXPECT_NE(page.setCookies[0].find("; Path=/otn"), std::string::npos);
    // rfind with position 0 can only match at the very start, so a result of 0 means the cookie
    // begins with this name.
    EXPECT_EQ(page.setCookies[0].rfind("JSESSIONID=", 0), 0u);
    EXPECT_EQ(page.setCookies[1].rfind("route=", 0), 0u);
    EXPECT_NE(page.setCookies[1].find("; Path=/"), std::string::npos);
    EXPECT_EQ(page.setCookies[2].rfind("BIGipServerotn=", 0), 0u);
    // The attribute is in lower case for this cookie and capitalised for the other two, and the
    // search is case-sensitive.
    EXPECT_NE(page.setCookies[2].find("; path=/"), std::string::npos);
}

TEST_F(LoginTest, CaptchaIsAJpegOfTheServicesSize) {
    SimClient client = Client();
    client.Get("/otn/login/init");
    const HttpResult picture =
        client.Get("/otn/passcodeNew/getPassCodeNew?module=login&rand=sjrand&0.18218983666535804");
    ASSERT_GE(picture.body.size(), 4u);
    // ff d8 is the JPEG start-of-image marker. JpegSize skips these two bytes without looking at
    // them, so they are checked here.
    EXPECT_EQ(picture.body.substr(0, 2), "\xff\xd8");
    EXPECT_EQ(JpegSize(picture.body), std::make_pair(293, 190));
}

TEST_F(LoginTest, CaptchaAnswers) {
    struct Case {
        const char* name;
        bool fetchPicture;
        std::vector<std::string> answers;  // the last one's answer is checked
        const char* data;
    };
    // In these answers result 1 means the points were judged, with msg TRUE or FALSE. Result 0
    // means they were not, because no picture was live (EXPIRED) or the text could not be read as
    // pairs of numbers (empty msg). The right tiles are 2 and 5. A wrong answer uses up the
    // picture, so the right one sent after it gets EXPIRED.
    const Case cases[] = {
        {"right", true, {kRightAnswer}, R"("data":{"result":"1","msg":"TRUE"})"},
        {"right in any order", true, {"33.5,111.5,110.5,35"}, R"("msg":"TRUE")"},
        {"one tile short", true, {"110.5,35"}, R"("data":{"result":"1","msg":"FALSE"})"},
        {"one tile too many", true, {"110.5,35,33.5,111.5,38.5,40"}, R"("msg":"FALSE")"},
        {"no picture fetched", false, {kRightAnswer}, R"("data":{"result":"0","msg":"EXPIRED"})"},
        {"after a wrong answer", true, {"38.5,40", kRightAnswer}, R"("msg":"EXPIRED")"},
        {"not numbers", true, {"abc"}, R"("data":{"result":"0","msg":""})"},
        {"odd count", true, {"110.5"}, R"("data":{"result":"0","msg":""})"},
    };
    for (const Case& c : cases) {
        // A new client per case gives a new session, so a picture fetched or used up in one case
        // cannot affect the next.
        SimClient client = Client();
        client.Get("/otn/login/init");
        if (c.fetchPicture) client.Get("/otn/passcodeNew/getPassCodeNew?module=login&rand=sjrand");
        HttpResult check;
        // Each pass overwrites check, which leaves the last answer's response for the comparison.
        for (const std::string& answer : c.answers) {
            check = client.Post("/otn/passcodeNew/checkRandCodeAnsyn",
                                "randCode=" + answer + "&rand=sjrand");
        }
        EXPECT_NE(check.body.find(c.data), std::string::npos) << c.name << ": " << check.body;
    }
}

TEST_F(LoginTest, PictureGoesStaleAfterItsLifetime) {
    Scenario scenario = TestScenario();
    scenario.captchaSeconds = 0;
    // SetUp has already started the simulator with the usual scenario, so the zero lifetime is
    // loaded into the running one before the picture is fetched.
    sim->LoadScenario(scenario);
    SimClient client = Client();
    client.Get("/otn/passcodeNew/getPassCodeNew?module=login&rand=sjrand");
    // With a lifetime of 0 seconds, a short pause is enough to put the check clearly after the
    // picture's end.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const HttpResult check = client.Post("/otn/passcodeNew/checkRandCodeAnsyn",
                                         std::string("randCode=") + kRightAnswer + "&rand=sjrand");
    EXPECT_NE(check.body.find("EXPIRED"), std::string::npos) << check.body;
}

TEST_F(LoginTest, PasswordRefusals) {
    struct Case {
        const char* user;
        const char* password;
        bool checkCaptcha;
        const char* message;
    };
    // The first case has a valid name and password and sends the right randCode, yet is refused
    // because the separate captcha check was never made. The other two pass that check, so their
    // messages come from the name and the password.
    const Case cases[] = {
        {"alice", "secret1", false, "验证码不正确！"},
        {"nobody", "secret1", true, "该用户不存在。"},
        {"alice", "wrong", true, "密码输入错误。如果输错次数超过4次，用户将被锁定。"},
    };
    for (const Case& c : cases) {
        SimClient client = Client();
        client.Get("/otn/login/init");
        client.Get("/otn/passcodeNew/getPassCodeNew?module=login&rand=sjrand");
        if (c.checkCaptcha) {
            client.Post("/otn/passcodeNew/checkRandCodeAnsyn",
                        std::string("randCode=") + kRightAnswer + "&rand=sjrand");
        }
        const HttpResult login =
            client.Post("/otn/login/loginAysnSuggest",
                        std::string("loginUserDTO.user_name=") + c.user +
                            "&userDTO.password=" + c.password + "&randCode=" + kRightAnswer);
        // The pattern runs from the empty data object to the closing bracket of messages, so the
        // refusal must carry this one message and nothing else.
        EXPECT_NE(login.body.find(std::string("\"data\":{},\"messages\":[\"") + c.message + "\"]"),
                  std::string::npos)
            << login.body;
    }
}

TEST_F(LoginTest, LoginOpensTheLoggedInPaths) {
    SimClient client = Client();
    client.Get("/otn/login/init");
    EXPECT_NE(
        client.Post("/otn/login/checkUser", "_json_att=").body.find(R"("data":{"flag":false})"),
        std::string::npos);
    EXPECT_NE(client.Post("/otn/leftTicket/submitOrderRequest", "secretStr=x")
                  .body.find(R"("status":false,"httpstatus":200,"messages":["用户未登录"])"),
              std::string::npos);
    // The same two paths were refused just above on this client, so the change in checkUser's
    // answer below comes from the login alone.
    ASSERT_TRUE(Login(client, "alice", "secret1"));
    EXPECT_FALSE(client.Cookie("tk").empty());
    EXPECT_EQ(client.Post("/otn/login/checkUser", "_json_att=").body,
              R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,)"
              R"("data":{"flag":true},"messages":[],"validateMessages":{}})");
    // Another client without the session cookie is not logged in.
    SimClient stranger = Client();
    EXPECT_NE(stranger.Post("/otn/login/checkUser", "_json_att=").body.find(R"("flag":false)"),
              std::string::npos);
}

TEST_F(LoginTest, RequestWithoutUserAgentGetsTheBareRedirect) {
    SimClient client = Client();
    // Send is called directly with an empty last argument, so nothing is added to the request. The
    // same path fetched through Get sets cookies, while here only a 302 with no body comes back.
    const HttpResult answer = client.Send("GET", "/otn/login/init", "", {});
    EXPECT_EQ(answer.status, 302);
    EXPECT_TRUE(answer.body.empty());
}

TEST_F(LoginTest, PassengerListNeedsThePageToken) {
    SimClient client = Client();
    ASSERT_TRUE(Login(client, "alice", "secret1"));
    const HttpResult page = client.Post("/otn/confirmPassenger/initDc", "_json_att=");
    // The token is cut out of the page's script, between the opening and the closing quote. It is
    // asserted to be 32 characters long because the list request below is built from it.
    const std::string token = Between(page.body, "globalRepeatSubmitToken = '", "'");
    ASSERT_EQ(token.size(), 32u);
    const HttpResult list = client.Post("/otn/confirmPassenger/getPassengerDTOs",
                                        "_json_att=&REPEAT_SUBMIT_TOKEN=" + token);
    const Passenger p = Alice();
    EXPECT_NE(list.body.find(R"("data":{"notify_for_gat":"","isExist":true,"exMsg":"",)"),
              std::string::npos);
    // The expected text is one unbroken run, so the order of the keys is checked along with their
    // values. The ID number is spliced in from Alice() to stay in step with the scenario's
    // passenger.
    EXPECT_NE(list.body.find(
                  R"({"code":"1","passenger_name":"张三","sex_code":"M","sex_name":"男",)"
                  R"("born_date":"1985-03-12 00:00:00","country_code":"CN",)"
                  R"("passenger_id_type_code":"1","passenger_id_type_name":"中国居民身份证",)"
                  R"("passenger_id_no":")" +
                  p.idNo +
                  R"(","passenger_type":"1","passenger_flag":"0","passenger_type_name":"成人",)"
                  R"("mobile_no":"","phone_no":"","email":"")"),
              std::string::npos)
        << list.body;
    EXPECT_NE(list.body.find(R"("passenger_name":"李四")"), std::string::npos);
    // The session is still logged in, so this refusal is caused by the token alone.
    const HttpResult refused =
        client.Post("/otn/confirmPassenger/getPassengerDTOs", "_json_att=&REPEAT_SUBMIT_TOKEN=bad");
    EXPECT_NE(refused.body.find(R"("messages":["系统忙，请稍后重试"])"), std::string::npos);
}

}  // namespace
}  // namespace railsim::test
