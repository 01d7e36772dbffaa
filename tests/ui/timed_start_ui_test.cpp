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
#include <utility>

#include "app/program.h"
#include "china_time.h"
#include "ui/order_setup_window.h"
#include "ui_scenario.h"

using namespace railgrab;
using namespace railgrab::testing;
using namespace std::chrono_literals;

namespace {

// The service's clock runs this far behind this machine's.
constexpr std::chrono::milliseconds kServiceOffset{-40'000};
// The opening lies this far ahead on the service's clock when the test begins: time for the
// login, the query and the set-up, and then some for the countdown to run.
constexpr std::chrono::seconds kOpensIn{60};

void AddG1Task(MainWindow* window) {
    auto* grid = Control<QTableWidget>(window, "高级表格1");
    QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("G1"));
    const QPoint at = grid->visualRect(grid->model()->index(1, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    OrderSetupWindow* setup = nullptr;
    QTRY_VERIFY((setup = window->findChild<OrderSetupWindow*>()) != nullptr);
    auto* passengers = Control<QComboBox>(setup, "组合框1");
    passengers->setCurrentIndex(1);
    emit passengers->activated(1);
    Control<QComboBox>(setup, "组合框2")->setCurrentIndex(0);
    QTest::mouseClick(Control<QCheckBox>(setup, "选择框3"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(setup, "超级按钮2"), Qt::LeftButton);
    QTRY_VERIFY(window->findChild<OrderSetupWindow*>() == nullptr);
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
    std::chrono::system_clock::time_point opening_;
};

void TimedStartUiTest::initTestCase() {
    opening_ = std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::now() +
                                                       kServiceOffset + kOpensIn);
    railsim::Scenario scenario = UiScenario();
    scenario.clockOffsetMs = static_cast<int>(kServiceOffset.count());
    scenario.openings = {{"G1", UiTravelDateText(), "二等座", 5, railsim::ChinaDateTime(opening_)}};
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
    const QString china = QString::fromStdString(railsim::ChinaDateTime(opening_));
    openingTime->setTime(QTime::fromString(china.right(8), QStringLiteral("HH:mm:ss")));
    QTest::mouseClick(timed, Qt::LeftButton);
    QCOMPARE(offset->text(), QStringLiteral("服务器时差：测量中…"));
    const QRegularExpression reading(
        QStringLiteral("服务器时差：([+-][0-9]+\\.[0-9]{3}) 秒（±([0-9]+) 毫秒）"));
    QTRY_VERIFY_WITH_TIMEOUT(reading.match(offset->text()).hasMatch(), 30000);
    const QRegularExpressionMatch match = reading.match(offset->text());
    const double errorMs = std::abs(match.captured(1).toDouble() * 1000.0 + 40'000.0);
    QVERIFY2(errorMs <= match.captured(2).toDouble() + 1.0, qPrintable(offset->text()));

    // The countdown runs to the opening on the service's clock, before and after the start.
    QTRY_VERIFY(countdown->text().startsWith(QStringLiteral("距开抢：00:00:")));
    auto* log = Control<QPlainTextEdit>(window, "编辑框5");
    auto* start = Control<QPushButton>(window, "超级按钮5");
    const std::int64_t clickedUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count();
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(!start->isEnabled());
    QVERIFY(log->toPlainText().contains(QStringLiteral("定时开抢：将于服务器时间 ") +
                                        china.right(8) + QStringLiteral(" 开抢")));
    QTRY_VERIFY(countdown->text().endsWith(QStringLiteral("（已启动）")));
    QVERIFY(!timed->isEnabled());
    SaveShot(window, "ui-timed-start");

    // The workers start 30 s ahead, buy after the opening, and the countdown has run out.
    QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains(QStringLiteral("购票成功!")), 120000);
    QCOMPARE(countdown->text(), QStringLiteral("已开抢"));
    const std::vector<railsim::Event> events = sim_->Events();
    std::int64_t openedUs = -1;
    std::int64_t firstOrderUs = -1;
    std::int64_t firstQueryUs = -1;
    for (const railsim::Event& event : events) {
        if (event.path == "/seats" && openedUs < 0) openedUs = event.timeUs;
        // The query page's own query came before the click.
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
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮6"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(program->engine->RunningWorkers(), 0, 10000);
    QVERIFY(timed->isEnabled());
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
