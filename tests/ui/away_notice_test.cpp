// E-mail and phone push against real parts: 通知设置 filled in as a user does, 发送测试 through
// a real mailbox with TLS and through the simulated service's push receivers, then a purchase
// that reaches both with the train, the date, the passenger, the order number and the
// deadline; a mailbox that refuses, which no worker waits for; secrets that never reach the
// state file, the log or the dialog's results. No keyring here (the session bus is absent):
// the secrets live for the run.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>
#include <memory>

#include "app/state_file.h"
#include "mailbox_fixture.h"
#include "notify_dialog_steps.h"
#include "simulator.h"
#include "ui/away_notifier.h"
#include "ui_scenario.h"

using namespace railgrab;
using namespace railgrab::testing;

namespace {

constexpr const char* kNoBus = "unix:path=/nonexistent/railgrab-test-bus";

QString LogText(MainWindow* window) {
    return Control<QPlainTextEdit>(window, "编辑框5")->toPlainText();
}

}  // namespace

class AwayNoticeTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void purchaseReachesTheMailboxAndThePushReceiver_data();
    void purchaseReachesTheMailboxAndThePushReceiver();
    void aRefusingMailboxHoldsNoWorker();
    void testShowsTheServersOwnWordsAndNoSecret();
    void timedStartLapsedLoginAndManualCheckAreSent();

  private:
    // Logs in, queries, sets up a task for 李秀英 in G1's second class, starts the grab and
    // releases seats: the task buys one.
    void Buy(ProgramUnderTest& program);
    NotifySettings SettingsFor(const TestMailbox& mailbox, PushKind kind,
                               const std::string& url) const;

    QTemporaryDir stateDir_;
    std::unique_ptr<railsim::Simulator> sim_;
    std::unique_ptr<TestMailbox> mailbox_;
};

void AwayNoticeTest::initTestCase() {
    qputenv("DBUS_SESSION_BUS_ADDRESS", kNoBus);
    sim_ = StartUiSimulator(stateDir_);
    // The mailbox serves with the simulator's certificate: the program trusts one CA for both,
    // as in the demo.
    mailbox_ = std::make_unique<TestMailbox>("accept", stateDir_.path().toStdString());
}

void AwayNoticeTest::init() {
    sim_->LoadScenario(UiScenario());
    sim_->ClearFaults();
    sim_->ClearPushes();
    TakeMessages();
}

NotifySettings AwayNoticeTest::SettingsFor(const TestMailbox& mailbox, PushKind kind,
                                           const std::string& url) const {
    NotifySettings settings;
    settings.mail = mailbox.Settings(MailSecurity::kStartTls);
    settings.push = {true, kind, sim_->ServiceBase() + url};
    return settings;
}

void AwayNoticeTest::Buy(ProgramUnderTest& program) {
    MainWindow* window = program.window.get();
    LogInThroughWindow(program);
    QueryThroughWindow(window, "北京南|VNP", "上海虹桥|AOH");
    AddTaskThroughWindow(window, 1, 1);
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮5"), Qt::LeftButton);
    sim_->SetSeats("G1", UiTravelDateText(), "二等座", 5);
}

void AwayNoticeTest::purchaseReachesTheMailboxAndThePushReceiver_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");
    QTest::newRow("ntfy") << static_cast<int>(PushKind::kNtfy)
                          << QStringLiteral("/push/ntfy/railgrab-7f3k2q");
    QTest::newRow("Server酱") << static_cast<int>(PushKind::kServerChan)
                              << QStringLiteral("/push/serverchan/SCT9X8Y7Z6W5.send");
    QTest::newRow("通用JSON") << static_cast<int>(PushKind::kJson)
                              << QStringLiteral("/push/json/hook-p4ss-w0rd");
}

void AwayNoticeTest::purchaseReachesTheMailboxAndThePushReceiver() {
    QFETCH(int, kind);
    QFETCH(QString, path);
    const NotifySettings settings =
        SettingsFor(*mailbox_, static_cast<PushKind>(kind), path.toStdString());
    const std::size_t mailsBefore = mailbox_->Messages().size();
    auto program = StartedProgram(*sim_);
    MainWindow* window = program->window.get();

    NotifySettingsDialog* dialog = OpenNotifySettings(window);
    QVERIFY(Control<QLabel>(dialog, "密钥环提示")->text().contains(QStringLiteral("本次运行")));
    FillNotifySettings(dialog, settings);
    const auto [mailResult, pushResult] = SendTestThroughDialog(dialog);
    QCOMPARE(mailResult, QStringLiteral("邮件：测试消息已发出"));
    QCOMPARE(pushResult, QStringLiteral("推送：测试消息已发出"));
    QCOMPARE(mailbox_->Messages().size(), mailsBefore + 1);
    QVERIFY(mailbox_->Messages().back()["subject"] == "railgrab 测试通知");
    QCOMPARE(sim_->Pushes().size(), std::size_t{1});
    QVERIFY(sim_->Pushes()[0]["title"] == "railgrab 测试通知");
    SaveNotifySettings(dialog);

    Buy(*program);
    QTRY_COMPARE_WITH_TIMEOUT(mailbox_->Messages().size(), mailsBefore + 2, 90000);
    QTRY_COMPARE_WITH_TIMEOUT(sim_->Pushes().size(), std::size_t{2}, 30000);
    const nlohmann::json orders = sim_->Orders();
    QCOMPARE(orders.size(), std::size_t{1});
    const std::string title = "购票成功：G1 " + UiTravelDateText();
    const std::string body = "车次：G1\n日期：" + UiTravelDateText() +
                             "\n乘车人：李秀英\n订单号：" +
                             orders[0]["sequenceNo"].get<std::string>() + "\n支付截止：" +
                             orders[0]["loseTime"].get<std::string>() + "（北京时间）\n请尽快支付";
    const nlohmann::json mail = mailbox_->Messages().back();
    QCOMPARE(QString::fromStdString(mail["subject"].get<std::string>()),
             QString::fromStdString(title));
    QCOMPARE(QString::fromStdString(mail["body"].get<std::string>()), QString::fromStdString(body));
    QVERIFY(mail["rcptTos"] == nlohmann::json::array({kMailRecipient}));
    const nlohmann::json push = sim_->Pushes()[1];
    QCOMPARE(QString::fromStdString(push["title"].get<std::string>()),
             QString::fromStdString(title));
    QCOMPARE(QString::fromStdString(push["body"].get<std::string>()), QString::fromStdString(body));
    if (static_cast<PushKind>(kind) == PushKind::kJson) QVERIFY(push["event"] == "purchase");
    QTRY_VERIFY_WITH_TIMEOUT(LogText(window).contains(QStringLiteral("通知已发出（推送）")), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(LogText(window).contains(QStringLiteral("通知已发出（邮件）")), 30000);

    // The secrets are in force but reach neither the state file nor the log.
    const QString log = LogText(window);
    const std::string kept = StateToJson(window->SavedState());
    for (const std::string& secret :
         {settings.mail.password, settings.push.url, path.toStdString()}) {
        QVERIFY2(!log.contains(QString::fromStdString(secret)), secret.c_str());
        QVERIFY2(kept.find(secret) == std::string::npos, secret.c_str());
    }
    QVERIFY(kept.find(settings.mail.account) != std::string::npos);
}

void AwayNoticeTest::aRefusingMailboxHoldsNoWorker() {
    TestMailbox refusing("refuse", stateDir_.path().toStdString());
    NotifySettings settings;
    settings.mail = refusing.Settings();
    auto program = StartedProgram(*sim_);
    MainWindow* window = program->window.get();
    NotifySettingsDialog* dialog = OpenNotifySettings(window);
    FillNotifySettings(dialog, settings);
    SaveNotifySettings(dialog);

    Buy(*program);
    QTRY_VERIFY_WITH_TIMEOUT(
        LogText(window).contains(QStringLiteral(
            "通知发送失败（邮件）：554 5.7.1 Message refused by the test mailbox，1秒后重试")),
        90000);
    // Every worker has returned while the message still waits for its next try: nothing of
    // the grab waited for the mailbox.
    QTRY_COMPARE_WITH_TIMEOUT(program->engine->RunningWorkers(), 0, 30000);
    auto* away = window->findChild<AwayNotifier*>();
    QVERIFY(away != nullptr);
    QCOMPARE(away->Pending(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(LogText(window).contains(QStringLiteral("5秒后重试")), 30000);
    QVERIFY(!LogText(window).contains(QString::fromStdString(settings.mail.password)));
}

void AwayNoticeTest::testShowsTheServersOwnWordsAndNoSecret() {
    const std::string hook = "/push/json/hook-secret-42x";
    railsim::Fault fault;
    fault.kind = "http500";
    sim_->InjectFault(hook, fault);
    NotifySettings settings = SettingsFor(*mailbox_, PushKind::kJson, hook);
    settings.mail.password = "Wrong-Secret-99";
    auto program = StartedProgram(*sim_);
    NotifySettingsDialog* dialog = OpenNotifySettings(program->window.get());
    FillNotifySettings(dialog, settings);
    const auto [mailResult, pushResult] = SendTestThroughDialog(dialog);
    QVERIFY2(mailResult.startsWith(QStringLiteral("邮件：发送失败：535")), qPrintable(mailResult));
    QVERIFY2(pushResult.startsWith(QStringLiteral("推送：发送失败：HTTP 500: <html>")),
             qPrintable(pushResult));
    for (const QString& shown : {mailResult, pushResult}) {
        QVERIFY(!shown.contains(QString::fromStdString(settings.mail.password)));
        QVERIFY(!shown.contains(QString::fromStdString(hook)));
    }
    QVERIFY(TakeMessages().empty());
}

void AwayNoticeTest::timedStartLapsedLoginAndManualCheckAreSent() {
    NotifySettings settings;
    settings.push = {true, PushKind::kJson, sim_->ServiceBase() + "/push/json/events-hook-5s"};
    auto program = StartedProgram(*sim_);
    MainWindow* window = program->window.get();
    NotifySettingsDialog* dialog = OpenNotifySettings(window);
    FillNotifySettings(dialog, settings);
    SaveNotifySettings(dialog);
    LogInThroughWindow(*program);
    QueryThroughWindow(window, "北京南|VNP", "上海虹桥|AOH");
    AddTaskThroughWindow(window, 1, 1);
    const auto pushOf = [this](const char* event) {
        for (const nlohmann::json& push : sim_->Pushes()) {
            if (push["event"] == event) return push;
        }
        return nlohmann::json();
    };

    // A timed start launches 30 s ahead of the opening: here some ten seconds after the click,
    // time enough for the clock's measurement before it.
    const QTime opening = QDateTime::currentDateTimeUtc().addSecs(8 * 3600 + 45).time();
    Control<QTimeEdit>(window, "开抢时间框")->setTime(opening);
    QTest::mouseClick(Control<QCheckBox>(window, "定时开抢框"), Qt::LeftButton);
    const QRegularExpression measured(QStringLiteral("服务器时差：[+-][0-9]+\\.[0-9]{3} 秒"));
    QTRY_VERIFY_WITH_TIMEOUT(
        measured.match(Control<QLabel>(window, "时钟偏差标签")->text()).hasMatch(), 30000);
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮5"), Qt::LeftButton);
    QTRY_VERIFY2_WITH_TIMEOUT(!pushOf("timed_start").is_null(), qPrintable(LogText(window)), 60000);
    const std::string launched = pushOf("timed_start")["body"];
    QVERIFY2(launched.find(opening.toString(QStringLiteral("HH:mm:ss")).toStdString() +
                           "（北京时间）") != std::string::npos,
             launched.c_str());

    // The login lapses and the order meets it.
    QCOMPARE(sim_->EndSessions(kUiUser), 1);
    // The queue entry gets no answer, and neither do the unpaid-order lookups after it: the
    // user has to look.
    railsim::Fault reset;
    reset.kind = "reset";
    sim_->InjectFault("/otn/confirmPassenger/confirmSingleForQueue", reset);
    sim_->InjectFault("/otn/queryOrder/queryMyOrderNoComplete", reset);
    sim_->SetSeats("G1", UiTravelDateText(), "二等座", 5);
    QTRY_VERIFY_WITH_TIMEOUT(!pushOf("login_lapsed").is_null(), 60000);
    QVERIFY(pushOf("login_lapsed")["body"] == "登录已失效，请回到电脑前重新登录");

    LogInThroughWindow(*program);
    QTRY_VERIFY_WITH_TIMEOUT(!pushOf("manual_check").is_null(), 60000);
    const nlohmann::json check = pushOf("manual_check");
    QCOMPARE(
        QString::fromStdString(check["title"]),
        QStringLiteral("请手动查看购票信息：G1 ") + QString::fromStdString(UiTravelDateText()));
    QVERIFY(check["body"].get<std::string>().find("乘车人：李秀英") != std::string::npos);
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮6"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(program->engine->RunningWorkers(), 0, 30000);
}

QTEST_MAIN(AwayNoticeTest)
#include "away_notice_test.moc"
