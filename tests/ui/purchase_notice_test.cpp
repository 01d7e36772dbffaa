// What the user is told outside the grab log: a bought ticket or an order to check (a desktop
// notification on a real session bus, the 未完成订单 page with the order) and a lapsed login
// (told once, the login controls open, a new login carries the running grab to its ticket).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>

#include "simulator.h"
#include "ui_harness.h"

using namespace railgrab;
using namespace railgrab::testing;

namespace {

constexpr const char* kUser = "noticetester";
constexpr const char* kPassword = "Right-pass-2";
constexpr const char* kNoBus = "unix:path=/nonexistent/railgrab-test-bus";

railsim::Scenario NoticeScenario() {
    railsim::Scenario s;
    railsim::Account account;
    account.userName = kUser;
    account.password = kPassword;
    for (const auto& [name, id] :
         {std::pair{"王建国", "110105198503122316"}, std::pair{"李秀英", "310104199007080468"},
          std::pair{"陈思雨", "440304200309150820"}}) {
        railsim::Passenger p;
        p.name = name;
        p.idNo = id;
        account.passengers.push_back(p);
    }
    s.accounts.push_back(account);
    railsim::Train g1;
    g1.code = "G1";
    g1.trainNo = "24000000G10I";
    g1.from = "VNP";
    g1.to = "AOH";
    g1.depart = "07:00";
    g1.arrive = "13:28";
    g1.duration = "06:28";
    g1.toNo = "05";
    g1.seats = {{"二等座", 0}};
    s.trains = {g1};
    s.captchaRightTiles = {2, 6};  // 透明标签8 and 透明标签12
    s.queueSeconds = 0;
    s.proxyCount = 3;
    s.stationNames = {{"VNP", "北京南"}, {"AOH", "上海虹桥"}};
    return s;
}

std::string TravelDateText() {
    return QDate::currentDate().addDays(2).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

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
    void purchaseIsNotifiedAndItsOrderShown();
    void withoutABusTheWindowStillShowsTheOrder();
    void lapsedLoginIsToldOnceAndANewLoginBuys();

  private:
    std::unique_ptr<ProgramUnderTest> Started(const QByteArray& busAddress);
    void LogIn(MainWindow* window);
    // Logs in, queries G1 and sets up a task for 李秀英 in its second class.
    void SetUpTask(MainWindow* window);
    std::vector<Notification> Received() const { return adaptor_->received; }

    QTemporaryDir stateDir_;
    std::unique_ptr<railsim::Simulator> sim_;
    QProcess bus_;
    QByteArray busAddress_;
    QObject notificationService_;
    NotificationAdaptor* adaptor_ = nullptr;
};

void PurchaseNoticeTest::initTestCase() {
    QVERIFY(stateDir_.isValid());
    railsim::SimOptions options;
    options.stateDir = stateDir_.path().toStdString();
    options.scenario = NoticeScenario();
    sim_ = std::make_unique<railsim::Simulator>(options);
    CaptureMessages();

    // A session bus of the test's own, with the test's notification service on it.
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address")});
    QVERIFY(bus_.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(bus_.canReadLine(), 10000);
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
    sim_->LoadScenario(NoticeScenario());  // no order, no session of an earlier case
    adaptor_->received.clear();
}

void PurchaseNoticeTest::cleanupTestCase() {
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    bus_.terminate();
    bus_.waitForFinished(5000);
    sim_.reset();
}

std::unique_ptr<ProgramUnderTest> PurchaseNoticeTest::Started(const QByteArray& busAddress) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress);
    auto program = StartProgram(sim_->ServiceBase(), sim_->ProviderBase(), sim_->CaFile(), 30);
    QSignalSpy started(program->window.get(), &MainWindow::startupFinished);
    if (!started.wait(10000)) qFatal("start-up did not finish");
    return program;
}

void PurchaseNoticeTest::LogIn(MainWindow* window) {
    Control<QLineEdit>(window, "编辑框1")->setText(QString::fromUtf8(kUser));
    Control<QLineEdit>(window, "编辑框2")->setText(QString::fromUtf8(kPassword));
    auto* panel = Control<QFrame>(window, "外形框1");
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮1"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible() && panel->isEnabled(), 10000);
    for (const char* tile : {"透明标签8", "透明标签12"}) {
        QTest::mousePress(Control<QLabel>(window, tile), Qt::LeftButton);
    }
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮3"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Control<QTreeWidget>(window, "超级列表框1")->topLevelItemCount(), 3,
                              10000);
}

void PurchaseNoticeTest::SetUpTask(MainWindow* window) {
    LogIn(window);
    Control<QDateEdit>(window, "日期框1")->setDate(QDate::currentDate().addDays(2));
    Control<QLineEdit>(window, "编辑框3")->setText(QStringLiteral("北京南|VNP"));
    Control<QLineEdit>(window, "编辑框4")->setText(QStringLiteral("上海虹桥|AOH"));
    auto* query = Control<QPushButton>(window, "超级按钮4");
    QTest::mouseClick(query, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(query->isEnabled(), 15000);
    auto* grid = Control<QTableWidget>(window, "高级表格1");
    QTRY_COMPARE_WITH_TIMEOUT(grid->rowCount(), 2, 10000);
    const QPoint at = grid->visualRect(grid->model()->index(1, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QWidget* setup = nullptr;
    QTRY_VERIFY((setup = window->findChild<QWidget*>(QStringLiteral("OrderSetupWindow"))) !=
                nullptr);
    auto* passenger = Control<QComboBox>(setup, "组合框1");
    passenger->setCurrentIndex(1);
    emit passenger->activated(1);
    Control<QComboBox>(setup, "组合框2")->setCurrentIndex(0);
    QTest::mouseClick(Control<QCheckBox>(setup, "选择框3"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(setup, "超级按钮2"), Qt::LeftButton);
    QCOMPARE(Control<QTreeWidget>(window, "超级列表框2")->topLevelItemCount(), 1);
    QVERIFY(TakeMessages().empty());
}

void PurchaseNoticeTest::purchaseIsNotifiedAndItsOrderShown() {
    auto program = Started(busAddress_);
    MainWindow* window = program->window.get();
    SetUpTask(window);
    auto* tabs = Control<QTabWidget>(window, "高级选择夹1");
    QCOMPARE(tabs->currentIndex(), 1);
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮5"), Qt::LeftButton);
    sim_->SetSeats("G1", TravelDateText(), "二等座", 5);

    QTRY_COMPARE_WITH_TIMEOUT(Received().size(), std::size_t{1}, 60000);
    const Notification notice = Received().front();
    QCOMPARE(notice.appName, QStringLiteral("railgrab"));
    QCOMPARE(notice.summary, QStringLiteral("购票成功"));
    QCOMPARE(notice.body, QStringLiteral("车次：G1  日期：") +
                              QString::fromStdString(TravelDateText()) +
                              QStringLiteral("  乘车人：李秀英\n请在30分钟内完成支付"));

    // The order's page comes forward by itself, with the order and its countdown.
    QCOMPARE(tabs->currentIndex(), 2);
    auto* orders = Control<QTreeWidget>(window, "超级列表框3");
    QTRY_COMPARE_WITH_TIMEOUT(orders->topLevelItemCount(), 1, 10000);
    QCOMPARE(orders->topLevelItem(0)->text(2), QStringLiteral("G1"));
    QCOMPARE(orders->topLevelItem(0)->text(5), QStringLiteral("李秀英"));
    QTRY_VERIFY_WITH_TIMEOUT(Control<QTimer>(window, "时钟2")->isActive(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(
        Control<QLabel>(window, "标签1")->text().startsWith(QStringLiteral("29分")), 5000);

    // The chime is the bundled one, a real WAV.
    auto* chime = window->findChild<QSoundEffect*>(QStringLiteral("purchaseChime"));
    QVERIFY(chime != nullptr);
    QFile sound(chime->source().toString().replace(QStringLiteral("qrc:"), QStringLiteral(":")));
    QVERIFY(sound.open(QIODevice::ReadOnly));
    const QByteArray wav = sound.readAll();
    QVERIFY(wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE" && wav.size() > 4096);
    QVERIFY(TakeMessages().empty());
}

void PurchaseNoticeTest::withoutABusTheWindowStillShowsTheOrder() {
    auto program = Started(kNoBus);
    MainWindow* window = program->window.get();
    SetUpTask(window);
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮5"), Qt::LeftButton);
    sim_->SetSeats("G1", TravelDateText(), "二等座", 5);
    auto* orders = Control<QTreeWidget>(window, "超级列表框3");
    QTRY_COMPARE_WITH_TIMEOUT(orders->topLevelItemCount(), 1, 60000);
    QCOMPARE(Control<QTabWidget>(window, "高级选择夹1")->currentIndex(), 2);
    QVERIFY(Received().empty());
    QVERIFY(TakeMessages().empty());
}

void PurchaseNoticeTest::lapsedLoginIsToldOnceAndANewLoginBuys() {
    auto program = Started(busAddress_);
    MainWindow* window = program->window.get();
    SetUpTask(window);
    // Proxy grabbing on: four workers of the task, each ordering as soon as it sees tickets.
    Control<QLineEdit>(window, "编辑框6")->setText(QStringLiteral("3"));
    QTest::mouseClick(Control<QCheckBox>(window, "选择框1"), Qt::LeftButton);
    QVERIFY(Control<QCheckBox>(window, "选择框1")->isChecked());
    auto* log = Control<QPlainTextEdit>(window, "编辑框5");
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮5"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains(QStringLiteral("抢票开始！")), 10000);

    QCOMPARE(sim_->EndSessions(kUser), 1);
    sim_->SetSeats("G1", TravelDateText(), "二等座", 5);
    const auto refusedChecks = [&] {
        int n = 0;
        for (const auto& e : sim_->Events()) {
            n += e.path == "/otn/login/checkUser" && e.outcome == "not logged in";
        }
        return n;
    };
    // Several order attempts of several workers meet the lapsed login...
    QTRY_VERIFY_WITH_TIMEOUT(refusedChecks() >= 8, 60000);
    const QString lapsed = QStringLiteral("登录已失效，请重新登录");
    QCOMPARE(Count(log->toPlainText(), lapsed), 1);
    QTRY_COMPARE_WITH_TIMEOUT(Received().size(), std::size_t{1}, 10000);
    QCOMPARE(Received().front().summary, lapsed);
    for (const char* control : {"编辑框1", "编辑框2", "超级按钮1"}) {
        QVERIFY2(Control<QWidget>(window, control)->isEnabled(), control);
    }
    // ...while the grab goes on.
    QVERIFY(!Control<QPushButton>(window, "超级按钮5")->isEnabled());
    QVERIFY(sim_->Orders().empty());

    LogIn(window);
    QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains(QStringLiteral("购票成功!日期：")), 60000);
    QCOMPARE(Count(log->toPlainText(), lapsed), 1);
    QCOMPARE(sim_->Orders().size(), std::size_t{1});
    QTRY_COMPARE_WITH_TIMEOUT(Received().size(), std::size_t{2}, 10000);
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
