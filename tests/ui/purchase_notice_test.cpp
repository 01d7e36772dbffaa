// What the user is told outside the grab log: a bought ticket or an order to check (a desktop
// notification on a real session bus naming the order's own payment deadline, the 未完成订单
// page with the order and its countdown) and a lapsed login, whichever way the service tells
// it (told once, the login controls open, a new login carries the running grab to its ticket).
#include <QApplication>
#include <QCheckBox>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "simulator.h"
#include "ui_scenario.h"

using namespace railgrab;
using namespace railgrab::testing;

namespace {

constexpr const char* kNoBus = "unix:path=/nonexistent/railgrab-test-bus";

// One Notify call as the notification service received it.
struct Notification {
    QString appName;
    QString summary;
    QString body;
};

// The test's own freedesktop notification service: records every Notify call.
class NotificationAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    explicit NotificationAdaptor(QObject* owner) : QDBusAbstractAdaptor(owner) {}
    std::vector<Notification> received;

  public slots:
    uint Notify(const QString& appName, uint, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int) {
        received.push_back({appName, summary, body});
        return static_cast<uint>(received.size());
    }
};

int Count(const QString& text, const QString& part) {
    return static_cast<int>(text.count(part));
}

}  // namespace

class PurchaseNoticeTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void purchaseIsNotifiedWithItsOrdersDeadline_data();
    void purchaseIsNotifiedWithItsOrdersDeadline();
    void countdownTurnsRedInItsLastFiveMinutes();
    void withoutABusTheWindowStillShowsTheOrder();
    void lapsedLoginIsToldOnceAndANewLoginBuys_data();
    void lapsedLoginIsToldOnceAndANewLoginBuys();

  private:
    std::unique_ptr<ProgramUnderTest> Started(const QByteArray& busAddress);
    // Logs in, queries and sets up a task for 李秀英 in G1's second class, sold out until the
    // test releases seats.
    void SetUpTask(ProgramUnderTest& program);
    // Starts the grab and releases G1's seats: the task buys one.
    void Buy(MainWindow* window);
    std::vector<Notification> Received() const { return adaptor_->received; }

    QTemporaryDir stateDir_;
    std::unique_ptr<railsim::Simulator> sim_;
    QProcess bus_;
    QByteArray busAddress_;
    QObject notificationService_;
    NotificationAdaptor* adaptor_ = nullptr;
};

void PurchaseNoticeTest::initTestCase() {
    sim_ = StartUiSimulator(stateDir_);

    // A session bus of the test's own, with the test's notification service on it.
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address")});
    QVERIFY(bus_.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(bus_.canReadLine(), kPatienceMs);
    busAddress_ = bus_.readLine().trimmed();
    QVERIFY(!busAddress_.isEmpty());
    QDBusConnection service =
        QDBusConnection::connectToBus(QString::fromUtf8(busAddress_), QStringLiteral("service"));
    QVERIFY(service.isConnected());
    adaptor_ = new NotificationAdaptor(&notificationService_);
    QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                   &notificationService_));
    QVERIFY(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
}

void PurchaseNoticeTest::init() {
    sim_->LoadScenario(UiScenario());  // no order, no session of an earlier case
    sim_->ClearFaults();
    sim_->ClearEvents();
    adaptor_->received.clear();
    TakeMessages();
}

void PurchaseNoticeTest::cleanupTestCase() {
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    bus_.terminate();
    bus_.waitForFinished(5000);
    sim_.reset();
}

std::unique_ptr<ProgramUnderTest> PurchaseNoticeTest::Started(const QByteArray& busAddress) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress);
    return StartedProgram(*sim_);
}

void PurchaseNoticeTest::SetUpTask(ProgramUnderTest& program) {
    MainWindow* window = program.window.get();
    LogInThroughWindow(program);
    QueryThroughWindow(window, "北京南|VNP", "上海虹桥|AOH");
    AddTaskThroughWindow(window, 1, 1);
    QCOMPARE(Control<QTreeWidget>(window, "超级列表框2")->topLevelItemCount(), 1);
    QCOMPARE(Control<QTabWidget>(window, "高级选择夹1")->currentIndex(), 1);
    QVERIFY(TakeMessages().empty());
}

void PurchaseNoticeTest::Buy(MainWindow* window) {
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮5"), Qt::LeftButton);
    sim_->SetSeats("G1", UiTravelDateText(), "二等座", 5);
}

void PurchaseNoticeTest::purchaseIsNotifiedWithItsOrdersDeadline_data() {
    QTest::addColumn<bool>("lookupAnswers");
    QTest::newRow("order listed") << true;
    // No order can be looked up: the service's usual wait is all there is to tell.
    QTest::newRow("lookup unanswered") << false;
}

void PurchaseNoticeTest::purchaseIsNotifiedWithItsOrdersDeadline() {
    QFETCH(bool, lookupAnswers);
    // Orders wait 25 minutes here, so that the usual "30 minutes" would be wrong.
    railsim::Scenario scenario = UiScenario();
    scenario.paySeconds = 25 * 60;
    sim_->LoadScenario(scenario);
    if (!lookupAnswers) {
        railsim::Fault reset;
        reset.kind = "reset";
        sim_->InjectFault("/otn/queryOrder/queryMyOrderNoComplete", reset);
    }
    auto program = Started(busAddress_);
    MainWindow* window = program->window.get();
    SetUpTask(*program);
    Buy(window);

    QTRY_COMPARE_WITH_TIMEOUT(Received().size(), std::size_t{1}, kPatienceMs);
    const Notification notice = Received().front();
    QCOMPARE(notice.appName, QStringLiteral("railgrab"));
    QCOMPARE(notice.summary, QStringLiteral("购票成功"));
    const nlohmann::json orders = sim_->Orders();
    QCOMPARE(orders.size(), std::size_t{1});
    const QString due =
        lookupAnswers ? QStringLiteral("请在%1（北京时间）前完成支付")
                            .arg(QString::fromStdString(orders[0]["loseTime"].get<std::string>()))
                      : QStringLiteral("请在30分钟内完成支付");
    QCOMPARE(notice.body, QStringLiteral("车次：G1  日期：") +
                              QString::fromStdString(UiTravelDateText()) +
                              QStringLiteral("  乘车人：李秀英\n") + due);

    // The order's page comes forward by itself, with the order and its countdown.
    QCOMPARE(Control<QTabWidget>(window, "高级选择夹1")->currentIndex(), 2);
    if (lookupAnswers) {
        auto* orderList = Control<QTreeWidget>(window, "超级列表框3");
        QTRY_COMPARE_WITH_TIMEOUT(orderList->topLevelItemCount(), 1, kPatienceMs);
        QCOMPARE(orderList->topLevelItem(0)->text(2), QStringLiteral("G1"));
        QCOMPARE(orderList->topLevelItem(0)->text(5), QStringLiteral("李秀英"));
        QTRY_VERIFY_WITH_TIMEOUT(Control<QTimer>(window, "时钟2")->isActive(), kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            Control<QLabel>(window, "标签1")->text().startsWith(QStringLiteral("24分")),
            kPatienceMs);
    }

    // The chime is the bundled one, a real WAV.
    auto* chime = window->findChild<QSoundEffect*>(QStringLiteral("purchaseChime"));
    QVERIFY(chime != nullptr);
    QFile sound(chime->source().toString().replace(QStringLiteral("qrc:"), QStringLiteral(":")));
    QVERIFY(sound.open(QIODevice::ReadOnly));
    const QByteArray wav = sound.readAll();
    QVERIFY(wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE" && wav.size() > 4096);
    QVERIFY(TakeMessages().empty());
}

// The countdown runs on the client's clock, which the test moves to four minutes before the
// order's deadline; a later order with its whole wait ahead is shown in the usual colour.
void PurchaseNoticeTest::countdownTurnsRedInItsLastFiveMinutes() {
    auto program = Started(busAddress_);
    const auto ahead = std::make_shared<std::atomic<std::chrono::seconds>>(std::chrono::seconds(0));
    program->client->Now = [ahead] { return std::chrono::system_clock::now() + ahead->load(); };
    MainWindow* window = program->window.get();
    SetUpTask(*program);
    Buy(window);
    auto* orderList = Control<QTreeWidget>(window, "超级列表框3");
    auto* countdown = Control<QLabel>(window, "标签1");
    const auto red = [countdown] {
        return countdown->styleSheet().contains(QStringLiteral("red"));
    };
    QTRY_COMPARE_WITH_TIMEOUT(orderList->topLevelItemCount(), 1, kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(countdown->text().startsWith(QStringLiteral("29分")), kPatienceMs);
    QVERIFY(!red());

    ahead->store(std::chrono::seconds(26 * 60));
    const QRegularExpression lastMinutes(QStringLiteral("^[0-4]分[0-9]+秒$"));
    QTRY_VERIFY_WITH_TIMEOUT(lastMinutes.match(countdown->text()).hasMatch(), kPatienceMs);
    QVERIFY(red());

    // The user cancels it: the label is reset, and the next order starts in the usual colour.
    ahead->store(std::chrono::seconds(0));
    orderList->setCurrentItem(orderList->topLevelItem(0));
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮7"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(orderList->topLevelItemCount(), 0, kPatienceMs);
    QCOMPARE(countdown->text(), QStringLiteral("0秒"));
    QVERIFY(!red());
    QCOMPARE(TakeMessages().size(), std::size_t{1});  // 取消成功

    // The cancelled seat is back: a new grab buys it again.
    auto* start = Control<QPushButton>(window, "超级按钮5");
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮6"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), kPatienceMs);
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(orderList->topLevelItemCount(), 1, kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(countdown->text().startsWith(QStringLiteral("29分")), kPatienceMs);
    QVERIFY(!red());
}

void PurchaseNoticeTest::withoutABusTheWindowStillShowsTheOrder() {
    auto program = Started(kNoBus);
    MainWindow* window = program->window.get();
    SetUpTask(*program);
    Buy(window);
    auto* orderList = Control<QTreeWidget>(window, "超级列表框3");
    QTRY_COMPARE_WITH_TIMEOUT(orderList->topLevelItemCount(), 1, kPatienceMs);
    QCOMPARE(Control<QTabWidget>(window, "高级选择夹1")->currentIndex(), 2);
    QVERIFY(Received().empty());
    QVERIFY(TakeMessages().empty());
}

void PurchaseNoticeTest::lapsedLoginIsToldOnceAndANewLoginBuys_data() {
    QTest::addColumn<bool>("toLoginPage");
    QTest::newRow("refused as not logged in") << false;
    QTest::newRow("sent on to the login page") << true;
}

void PurchaseNoticeTest::lapsedLoginIsToldOnceAndANewLoginBuys() {
    QFETCH(bool, toLoginPage);
    railsim::Scenario scenario = UiScenario();
    scenario.lapsedSessionToLoginPage = toLoginPage;
    sim_->LoadScenario(scenario);
    auto program = Started(busAddress_);
    MainWindow* window = program->window.get();
    SetUpTask(*program);
    // Proxy grabbing on: four workers of the task, each ordering as soon as it sees tickets.
    Control<QLineEdit>(window, "编辑框6")->setText(QStringLiteral("3"));
    QTest::mouseClick(Control<QCheckBox>(window, "选择框1"), Qt::LeftButton);
    QVERIFY(Control<QCheckBox>(window, "选择框1")->isChecked());
    auto* log = Control<QPlainTextEdit>(window, "编辑框5");
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮5"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains(QStringLiteral("抢票开始！")),
                             kPatienceMs);

    QCOMPARE(sim_->EndSessions(kUiUser), 1);
    sim_->SetSeats("G1", UiTravelDateText(), "二等座", 5);
    const auto refusedChecks = [&] {
        int n = 0;
        for (const auto& e : sim_->Events()) {
            n += e.path == "/otn/login/checkUser" && e.outcome.starts_with("not logged in");
        }
        return n;
    };
    // Several order attempts of several workers meet the lapsed login...
    QTRY_VERIFY_WITH_TIMEOUT(refusedChecks() >= 8, kPatienceMs);
    // The line comes through the window's queue after the service's refusals: waited for.
    const QString lapsed = QStringLiteral("登录已失效，请重新登录");
    QTRY_COMPARE_WITH_TIMEOUT(Count(log->toPlainText(), lapsed), 1, kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(Received().size(), std::size_t{1}, kPatienceMs);
    QCOMPARE(Received().front().summary, lapsed);
    for (const char* control : {"编辑框1", "编辑框2", "超级按钮1"}) {
        QVERIFY2(Control<QWidget>(window, control)->isEnabled(), control);
    }
    // ...while the grab goes on.
    QVERIFY(!Control<QPushButton>(window, "超级按钮5")->isEnabled());
    QVERIFY(sim_->Orders().empty());

    LogInThroughWindow(*program);
    QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains(QStringLiteral("购票成功!日期：")),
                             kPatienceMs);
    QCOMPARE(Count(log->toPlainText(), lapsed), 1);
    QCOMPARE(sim_->Orders().size(), std::size_t{1});
    QTRY_COMPARE_WITH_TIMEOUT(Received().size(), std::size_t{2}, kPatienceMs);
    QCOMPARE(Received().back().summary, QStringLiteral("购票成功"));
    QVERIFY(TakeMessages().empty());
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PurchaseNoticeTest test;
    const int code = QTest::qExec(&test, argc, argv);
    std::fflush(nullptr);
    std::quick_exit(code);
}

#include "purchase_notice_test.moc"
