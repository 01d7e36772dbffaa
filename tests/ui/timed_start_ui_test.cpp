// 定时开抢 driven as a person would: the box's controls, the clock offset measured against a
// service whose clock runs behind, the countdown, and a start that waits for the sale opening
// and buys the ticket that the opening brings.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "china_time.h"
#include "ui/message_box.h"
#include "ui/order_setup_window.h"
#include "ui_scenario.h"

using namespace railgrab;
using namespace railgrab::testing;
using namespace std::chrono_literals;

namespace {

using std::chrono::system_clock;

// The service's clock runs this far behind this machine's.
constexpr std::chrono::milliseconds kServiceOffset{-40'000};
// The opening is set this far ahead on the service's clock once the login, the query, the task
// and the clock's measurement are done, however long they took: the click comes at once, well
// before the launch 30 s ahead of the opening.
constexpr std::chrono::seconds kOpensIn{45};

system_clock::time_point ServiceNow() {
    return system_clock::now() + kServiceOffset;
}

// The time of day of a moment of the service's clock, China time, as the time box takes it.
QTime ChinaTimeOfDay(system_clock::time_point t) {
    return QTime::fromString(QString::fromStdString(railsim::ChinaDateTime(t)).right(8),
                             QStringLiteral("HH:mm:ss"));
}

void AddG1Task(MainWindow* window) {
    auto* grid = Control<QTableWidget>(window, "高级表格1");
    QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("G1"));
    const QPoint at = grid->visualRect(grid->model()->index(1, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    OrderSetupWindow* setup = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((setup = window->findChild<OrderSetupWindow*>()) != nullptr,
                             kPatienceMs);
    auto* passengers = Control<QComboBox>(setup, "组合框1");
    passengers->setCurrentIndex(1);
    emit passengers->activated(1);
    Control<QComboBox>(setup, "组合框2")->setCurrentIndex(0);
    QTest::mouseClick(Control<QCheckBox>(setup, "选择框3"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(setup, "超级按钮2"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window->findChild<OrderSetupWindow*>() == nullptr, kPatienceMs);
}

}  // namespace

class TimedStartUiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase() { sim_.reset(); }
    void startWaitsForTheOpeningAndBuys();

  private:
    QTemporaryDir stateDir_;
    std::unique_ptr<railsim::Simulator> sim_;
};

void TimedStartUiTest::initTestCase() {
    railsim::Scenario scenario = UiScenario();
    scenario.clockOffsetMs = static_cast<int>(kServiceOffset.count());
    sim_ = StartUiSimulator(stateDir_, std::move(scenario));
}

void TimedStartUiTest::startWaitsForTheOpeningAndBuys() {
    auto program = StartedProgram(*sim_);
    MainWindow* window = program->window.get();
    auto* timed = Control<QCheckBox>(window, "定时开抢框");
    auto* openingTime = Control<QTimeEdit>(window, "开抢时间框");
    auto* offset = Control<QLabel>(window, "时钟偏差标签");
    auto* countdown = Control<QLabel>(window, "倒计时标签");
    QCOMPARE(timed->text(), QStringLiteral("定时开抢"));
    QVERIFY(!timed->isChecked());
    QCOMPARE(offset->text(), QStringLiteral("服务器时差：未测量"));

    LogInThroughWindow(*program);
    QueryThroughWindow(window, "北京南|VNP", "上海虹桥|AOH");
    AddG1Task(window);

    // Ticking the box measures the service's clock: 40 s behind, within what the method allows.
    QTest::mouseClick(timed, Qt::LeftButton);
    QCOMPARE(offset->text(), QStringLiteral("服务器时差：测量中…"));
    const QRegularExpression reading(
        QStringLiteral("服务器时差：([+-][0-9]+\\.[0-9]{3}) 秒（±([0-9]+) 毫秒）"));
    QTRY_VERIFY_WITH_TIMEOUT(reading.match(offset->text()).hasMatch(), kPatienceMs);
    const QRegularExpressionMatch match = reading.match(offset->text());
    const double errorMs = std::abs(match.captured(1).toDouble() * 1000.0 + 40'000.0);
    QVERIFY2(errorMs <= match.captured(2).toDouble() + 1.0, qPrintable(offset->text()));

    auto* log = Control<QPlainTextEdit>(window, "编辑框5");
    auto* start = Control<QPushButton>(window, "超级按钮5");
    auto* stop = Control<QPushButton>(window, "超级按钮6");
    std::vector<std::string> questions;
    bool answer = false;
    SetQuestionAnswerForTesting([&](const std::string& question) {
        questions.push_back(question);
        return answer;
    });

    // An opening ten minutes gone is not moved to tomorrow in silence: the user is asked, and
    // a no leaves everything as it was.
    openingTime->setTime(ChinaTimeOfDay(ServiceNow() - std::chrono::minutes(10)));
    QVERIFY(countdown->text().startsWith(QStringLiteral("距开抢：23:")));
    const QString logBefore = log->toPlainText();
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(questions, std::vector<std::string>{"开抢时间已过，是否立即开始抢票？"});
    QVERIFY(start->isEnabled());
    QVERIFY(timed->isEnabled() && openingTime->isEnabled());
    QVERIFY(countdown->text().startsWith(QStringLiteral("距开抢：23:")));
    QCOMPARE(log->toPlainText(), logBefore);
    QVERIFY(!program->engine->TimedStartWaiting());
    QCOMPARE(program->engine->RunningWorkers(), 0);
    // A yes starts grabbing at once.
    answer = true;
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(questions.size(), std::size_t{2});
    QVERIFY(!start->isEnabled());
    QCOMPARE(countdown->text(), QStringLiteral("已开抢"));
    QVERIFY(!program->engine->TimedStartWaiting());
    QTRY_VERIFY_WITH_TIMEOUT(
        log->toPlainText().contains(QStringLiteral("抢票开始！抢票线程：1  IP代理线程0")),
        kPatienceMs);
    QTest::mouseClick(stop, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(program->engine->RunningWorkers(), 0, kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), kPatienceMs);
    QVERIFY(timed->isEnabled());
    questions.clear();

    // G1's 二等座 goes on sale at the opening, on the service's clock.
    const system_clock::time_point serviceNow = ServiceNow();
    const system_clock::time_point opening =
        std::chrono::ceil<std::chrono::seconds>(serviceNow + kOpensIn);
    sim_->SetSeats("G1", UiTravelDateText(), "二等座", 5,
                   std::chrono::ceil<std::chrono::milliseconds>(opening - serviceNow));
    openingTime->setTime(ChinaTimeOfDay(opening));

    // The countdown runs to the opening on the service's clock, before and after the start.
    QTRY_VERIFY_WITH_TIMEOUT(countdown->text().startsWith(QStringLiteral("距开抢：00:00:")),
                             kPatienceMs);
    const std::int64_t clickedUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count();
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(questions.empty());
    QVERIFY(!start->isEnabled());
    // The log names the opening's date as well as its time.
    QVERIFY(log->toPlainText().contains(QStringLiteral("定时开抢：将于服务器时间 ") +
                                        QString::fromStdString(railsim::ChinaDateTime(opening)) +
                                        QStringLiteral(" 开抢")));
    QTRY_VERIFY_WITH_TIMEOUT(countdown->text().endsWith(QStringLiteral("（已启动）")), kPatienceMs);
    QVERIFY(!timed->isEnabled());
    SaveShot(window, "ui-timed-start");

    // The workers start 30 s ahead and buy after the opening. The countdown has run out by
    // then; the label and the log line are two events of the window's queue, so the test waits
    // for both.
    QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains(QStringLiteral("购票成功!")), kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(countdown->text(), QStringLiteral("已开抢"), kPatienceMs);
    const std::vector<railsim::Event> events = sim_->Events();
    std::int64_t openedUs = -1;
    std::int64_t firstOrderUs = -1;
    std::int64_t firstQueryUs = -1;
    for (const railsim::Event& event : events) {
        if (event.path == "/seats" && openedUs < 0) openedUs = event.timeUs;
        // The query page's own query and the started-at-once grab came before the click.
        if (event.path == "/otn/leftTicket/queryZ" && event.timeUs >= clickedUs &&
            (firstQueryUs < 0 || event.timeUs < firstQueryUs)) {
            firstQueryUs = event.timeUs;
        }
        if (event.path == "/otn/leftTicket/submitOrderRequest" && firstOrderUs < 0) {
            firstOrderUs = event.timeUs;
        }
    }
    QVERIFY(openedUs > 0 && firstOrderUs > 0);
    QVERIFY(firstOrderUs >= openedUs);
    // No query between the click and the launch, 30 s ahead of the opening (on the clock of the
    // service's log), give or take the half second that the aim allows for a query's way there.
    const std::int64_t launchUs = openedUs - 30'500'000;
    QVERIFY(clickedUs < launchUs);
    QVERIFY2(firstQueryUs >= launchUs,
             qPrintable(QString::number((openedUs - firstQueryUs) / 1000) +
                        QStringLiteral(" ms before the opening")));
    QVERIFY(TakeMessages().empty());
    QTest::mouseClick(stop, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(program->engine->RunningWorkers(), 0, kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), kPatienceMs);
    QVERIFY(timed->isEnabled());

    // Closing while a timed start waits asks first; a no keeps the window and the wait.
    openingTime->setTime(ChinaTimeOfDay(ServiceNow() + std::chrono::hours(2)));
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(program->engine->TimedStartWaiting());
    answer = false;
    QVERIFY(!window->close());
    QCOMPARE(questions, std::vector<std::string>{"定时抢票正在等待开抢，确定取消并退出吗？"});
    QVERIFY(window->isVisible());
    QVERIFY(program->engine->TimedStartWaiting());
    answer = true;
    QVERIFY(window->close());
    QVERIFY(!window->isVisible());
    SetQuestionAnswerForTesting({});
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    UseCjkFont(app);
    int code = 0;
    {
        TimedStartUiTest test;
        code = QTest::qExec(&test, argc, argv);
    }
    // Workers may still be inside requests to the stopped service; end without waiting.
    std::fflush(nullptr);
    std::quick_exit(code);
}

#include "timed_start_ui_test.moc"
