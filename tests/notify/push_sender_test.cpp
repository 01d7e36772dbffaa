// Pushes to the simulated service's receivers over real TLS, one of each kind, as the
// receivers recorded them; and a receiver that fails, told with its own status and words.
#include <gtest/gtest.h>

#include "mailbox_fixture.h"
#include "notify/push_sender.h"
#include "notify/secret_redaction.h"
#include "sim_fixture.h"

namespace railgrab {
namespace {

using namespace railgrab::testing;

const NotifyMessage kMessage{NotifyEvent::kLoginLapsed, "登录已失效 & 请留意",
                             "登录已失效，请回到电脑前重新登录\n第二行：a=b&c"};

TEST(PushSenderTest, EachKindReachesItsReceiverWithTitleBodyAndEvent) {
    SimService service;
    const std::string base = service.Sim().ServiceBase();
    struct Case {
        PushKind kind;
        std::string url;
        const char* recordedKind;
    };
    const Case cases[] = {
        {PushKind::kNtfy, base + "/push/ntfy/railgrab-topic-5d1e", "ntfy"},
        {PushKind::kServerChan, base + "/push/serverchan/SCT12345KEYabcdef.send", "serverchan"},
        {PushKind::kJson, base + "/push/json/hook-77", "json"},
    };
    for (const Case& c : cases) {
        const DeliveryResult result =
            SendPush({true, c.kind, c.url}, kMessage, Patient(service.Settings().transport));
        EXPECT_TRUE(result.delivered) << c.recordedKind << ": " << result.reason;
    }
    const nlohmann::json pushes = service.Sim().Pushes();
    ASSERT_EQ(pushes.size(), 3u) << pushes.dump();
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].recordedKind);
        EXPECT_EQ(pushes[i]["kind"], cases[i].recordedKind);
        EXPECT_EQ(pushes[i]["title"], kMessage.title);
        EXPECT_EQ(pushes[i]["body"], kMessage.body);
    }
    // ntfy reads its Title header as RFC 2047 words; the receiver got no raw UTF-8 there.
    EXPECT_EQ(pushes[0]["titleHeader"].get<std::string>().rfind("=?UTF-8?B?", 0), 0u);
    EXPECT_EQ(pushes[2]["event"], "login_lapsed");
}

TEST(PushSenderTest, AnAnswerOtherThan2xxIsAFailureWithItsStatusAndBody) {
    SimService service;
    const std::string url = service.Sim().ServiceBase() + "/push/json/hook-secret-9f3a";
    railsim::Fault fault;
    fault.kind = "http500";
    service.Sim().InjectFault("/push/json/hook-secret-9f3a", fault);
    NotifySettings settings;
    settings.push = {true, PushKind::kJson, url};
    DeliveryResult result =
        SendPush(settings.push, kMessage, Patient(service.Settings().transport));
    EXPECT_FALSE(result.delivered);
    EXPECT_EQ(result.reason.rfind("HTTP 500: <html>", 0), 0u) << result.reason;

    // A receiver that is not there: 404, and a reply that quotes the URL back stays unquoted.
    service.Sim().ClearFaults();
    settings.push.url = service.Sim().ServiceBase() + "/push/nothing/here-secret-1";
    result = SendPush(settings.push, kMessage, Patient(service.Settings().transport));
    EXPECT_FALSE(result.delivered);
    EXPECT_EQ(result.reason.rfind("HTTP 404", 0), 0u) << result.reason;
    const std::string quoted = "unknown " + settings.push.url + " (here-secret-1)";
    EXPECT_EQ(WithoutSecrets(quoted, settings), "unknown *** (***)");
}

}  // namespace
}  // namespace railgrab
