// The outbox against real servers: every channel that is on gets the message once; a mailbox
// that refuses is tried again after each delay of the schedule and then given up, with a log
// line for each step; the program's end gives a waiting message one last try and drops what
// does not get through. Posting never waits for a server (a mailbox that never answers holds
// no caller). Label "threaded": also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <mutex>

#include "mailbox_fixture.h"
#include "notify/notify_outbox.h"

namespace railgrab {
namespace {

using namespace std::chrono_literals;
using namespace railgrab::testing;

const NotifyMessage kMessage{NotifyEvent::kPurchase, "购票成功：G1 2026-12-20", "请尽快支付"};

// The outbox's log lines, as a window's log would get them from the delivery threads.
class LogLines {
  public:
    NotifyLog Sink() {
        return [this](const std::string& line) {
            const std::lock_guard lock(mutex_);
            lines_.push_back(line);
        };
    }
    std::vector<std::string> Lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    int Containing(const std::string& part) const {
        int n = 0;
        for (const std::string& line : Lines()) n += line.find(part) != std::string::npos;
        return n;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

void ExpectNoSecretIn(const std::vector<std::string>& lines, const NotifySettings& settings) {
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(settings.mail.password), std::string::npos) << line;
        if (!settings.push.url.empty()) {
            EXPECT_EQ(line.find(settings.push.url), std::string::npos) << line;
        }
        EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    }
}

TEST(NotifyOutboxTest, EveryChannelThatIsOnGetsTheMessageOnce) {
    SimService service;
    const std::string caFile = service.Sim().CaFile();
    TestMailbox mailbox("accept", caFile.substr(0, caFile.rfind('/')));
    NotifySettings settings;
    settings.mail = mailbox.Settings();
    settings.push = {true, PushKind::kJson, service.Sim().ServiceBase() + "/push/json/hook-1a2b3c"};
    LogLines log;
    NotifyOutbox outbox(Patient(service.Settings().transport), log.Sink());
    outbox.Post(kMessage, settings);

    ASSERT_TRUE(WaitFor([&] { return outbox.Pending() == 0; }));
    EXPECT_EQ(mailbox.Messages().size(), 1u);
    EXPECT_EQ(service.Sim().Pushes().size(), 1u);
    EXPECT_EQ(log.Containing("通知已发出（邮件）"), 1);
    EXPECT_EQ(log.Containing("通知已发出（推送）"), 1);
    EXPECT_EQ(log.Lines().size(), 2u);
    ExpectNoSecretIn(log.Lines(), settings);
}

TEST(NotifyOutboxTest, ARefusedMessageIsTriedOnTheScheduleThenGivenUp) {
    TestMailbox mailbox("refuse");
    const NotifyTimings timings{{100ms, 200ms, 300ms, 400ms}, 3000ms};
    LogLines log;
    NotifyOutbox outbox(mailbox.Transport(), log.Sink(), timings);
    NotifySettings settings;
    settings.mail = mailbox.Settings();
    outbox.Post(kMessage, settings);

    ASSERT_TRUE(WaitFor([&] { return outbox.Pending() == 0; }));
    const std::vector<nlohmann::json> attempts = mailbox.Attempts();
    ASSERT_EQ(attempts.size(), 5u);
    for (std::size_t i = 1; i < attempts.size(); ++i) {
        const double gap =
            attempts[i]["monotonic"].get<double>() - attempts[i - 1]["monotonic"].get<double>();
        EXPECT_GE(gap, std::chrono::duration<double>(timings.retryDelays[i - 1]).count())
            << "try " << i + 1 << " came before its delay";
    }
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 5u);
    const char* const waits[] = {"100毫秒后重试", "200毫秒后重试", "300毫秒后重试",
                                 "400毫秒后重试"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NE(lines[i].find("通知发送失败（邮件）：554 5.7.1"), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find(waits[i]), std::string::npos) << lines[i];
    }
    EXPECT_NE(lines[4].find("已重试4次，放弃发送“购票成功：G1 2026-12-20”"), std::string::npos)
        << lines[4];
    ExpectNoSecretIn(lines, settings);
}

TEST(NotifyOutboxTest, TheEndGivesAWaitingMessageOneLastTryAndDropsItWhenThatFails) {
    TestMailbox mailbox("refuse");
    LogLines log;
    NotifyOutbox outbox(mailbox.Transport(), log.Sink(), {{1h}, 3000ms});
    NotifySettings settings;
    settings.mail = mailbox.Settings();
    outbox.Post(kMessage, settings);
    ASSERT_TRUE(WaitFor([&] { return log.Containing("60分钟后重试") == 1; }))
        << "the first try failed and the next waits an hour";

    outbox.CloseWithin();
    EXPECT_EQ(mailbox.Attempts().size(), 2u) << "the last try came at once, not after an hour";
    EXPECT_EQ(outbox.Pending(), 0);
    EXPECT_EQ(log.Containing("程序退出，通知未能发出（邮件）：554 5.7.1"), 1);
    EXPECT_EQ(log.Containing("已丢弃“购票成功：G1 2026-12-20”"), 1);

    outbox.Post(kMessage, settings);  // after the end: dropped, never sent
    EXPECT_EQ(log.Containing("程序正在退出，通知未发出（邮件）"), 1);
    EXPECT_EQ(mailbox.Attempts().size(), 2u);
    ExpectNoSecretIn(log.Lines(), settings);
}

TEST(NotifyOutboxTest, AMailboxThatNeverAnswersHoldsNobodyAndIsDroppedAtTheEnd) {
    TestMailbox mailbox("stall");
    LogLines log;
    NotifyOutbox outbox(mailbox.Transport(), log.Sink(), {{1h}, 500ms});
    NotifySettings settings;
    settings.mail = mailbox.Settings();
    outbox.Post(kMessage, settings);  // returns while the mailbox sits on the message
    ASSERT_TRUE(WaitFor([&] { return mailbox.Attempts().size() == 1; }));
    EXPECT_EQ(outbox.Pending(), 1);

    outbox.CloseWithin();  // waits no longer than the last-try limit for the stalled try
    EXPECT_EQ(outbox.Pending(), 0);
    EXPECT_EQ(log.Containing("程序退出，通知未能及时发出，已丢弃“购票成功：G1 2026-12-20”"), 1);
}

}  // namespace
}  // namespace railgrab
