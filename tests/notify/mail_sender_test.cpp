// Mail through libcurl's SMTP to a real mailbox on loopback: TLS from the first byte and by
// STARTTLS, the certificate checked against the test CA, the login, and a message whose UTF-8
// subject and body the mailbox's own mail parser reads back.
#include <gtest/gtest.h>

#include <regex>

#include "mailbox_fixture.h"
#include "notify/mail_sender.h"

namespace railgrab {
namespace {

using namespace railgrab::testing;

// Long enough for several encoded words, with characters of three and four bytes.
const NotifyMessage kMessage{
    NotifyEvent::kPurchase,
    "购票成功：G1 2026-12-20 北京南→上海虹桥，乘车人李秀英、刘䶮，请尽快支付 😀",
    "车次：G1\n日期：2026-12-20\n乘车人：李秀英\n请尽快支付"};

TEST(MailSenderTest, MessageReachesTheMailboxOverEitherKindOfTls) {
    TestMailbox mailbox;
    for (const MailSecurity security : {MailSecurity::kImplicitTls, MailSecurity::kStartTls}) {
        SCOPED_TRACE(MailSecurityName(security));
        const DeliveryResult result =
            SendMail(mailbox.Settings(security), kMessage, mailbox.Transport());
        ASSERT_TRUE(result.delivered) << result.reason;
    }
    const std::vector<nlohmann::json> messages = mailbox.Messages();
    ASSERT_EQ(messages.size(), 2u);
    for (const nlohmann::json& m : messages) {
        EXPECT_TRUE(m["tls"].get<bool>());
        EXPECT_EQ(m["login"], kMailAccount);
        EXPECT_EQ(m["mailFrom"], kMailAccount);
        EXPECT_EQ(m["rcptTos"], nlohmann::json::array({kMailRecipient}));
        EXPECT_EQ(m["subject"], kMessage.title);
        EXPECT_EQ(m["body"], kMessage.body);
        EXPECT_NE(m["contentType"].get<std::string>().find("charset=\"UTF-8\""), std::string::npos)
            << m["contentType"];
        // Encoded words of at most 75 characters, on lines the mail format allows.
        const std::string raw = m["rawSubject"];
        EXPECT_EQ(raw.rfind("=?UTF-8?B?", 0), 0u) << raw;
        const std::regex word(R"(=\?UTF-8\?B\?[A-Za-z0-9+/=]+\?=)");
        int words = 0;
        for (auto it = std::sregex_iterator(raw.begin(), raw.end(), word);
             it != std::sregex_iterator(); ++it, ++words) {
            EXPECT_LE(it->length(), 75);
        }
        EXPECT_GT(words, 1);
        EXPECT_TRUE(std::regex_match(m["date"].get<std::string>(),
                                     std::regex(R"([A-Z][a-z]{2}, \d{2} [A-Z][a-z]{2} \d{4} )"
                                                R"(\d{2}:\d{2}:\d{2} \+0800)")))
            << m["date"];
        EXPECT_TRUE(std::regex_match(m["messageId"].get<std::string>(),
                                     std::regex(R"(<[0-9a-f]{16}\.\d+@mail\.test>)")))
            << m["messageId"];
    }
    EXPECT_NE(messages[0]["messageId"], messages[1]["messageId"]);
}

TEST(MailSenderTest, AFailureSaysWhatTheServerSaidAndNeverThePassword) {
    struct Case {
        const char* name;
        const char* mode;
        bool wrongPassword;
        bool trustsTheCa;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"wrong password", "accept", true, true, "535"},
        {"refused message", "refuse", false, true, "554 5.7.1 Message refused by the test mailbox"},
        {"untrusted certificate", "accept", false, false, "certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMailbox mailbox(c.mode);
        MailSettings mail = mailbox.Settings();
        if (c.wrongPassword) mail.password = "Not-The-Password-7";
        TransportConfig transport = mailbox.Transport();
        if (!c.trustsTheCa) transport.caFile.clear();
        const DeliveryResult result = SendMail(mail, kMessage, transport);
        EXPECT_FALSE(result.delivered);
        EXPECT_NE(result.reason.find(c.reasonPart), std::string::npos) << result.reason;
        EXPECT_EQ(result.reason.find(mail.password), std::string::npos) << result.reason;
        EXPECT_TRUE(mailbox.Messages().empty());
    }
}

}  // namespace
}  // namespace railgrab
