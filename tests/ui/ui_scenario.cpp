/*
 * Plays a person at the main window against a simulated service: controls are found by object
 * name, clicked or filled in, and waits run the event loop until a visible condition or a worker
 * count is met. The steps build on each other, from simulator to started program, login, query,
 * order setup and start click. A step that does not come about ends the program through qFatal,
 * because the next one would act on a state that was never reached.
 */
#include "ui_scenario.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "route_scenario.h"
#include "ui/order_setup_window.h"

namespace railgrab::testing {
namespace {

// A route train leaving at `depart`: the grid's trains leave an hour apart.
railsim::Train Train(const std::string& code, const std::string& depart,
                     std::map<std::string, int> seats) {
    railsim::Train train = RouteTrain(code, std::move(seats));
    train.depart = depart;
    return train;
}

}  // namespace

railsim::Scenario UiScenario() {
    // A class listed with 0 seats is still part of the train, so G1 is offered but sold out. The
    // hourly departures give the trains distinct times.
    railsim::Scenario s =
        RouteScenario({Train("G1", "07:00", {{"二等座", 0}, {"一等座", 0}}),
                       Train("G3", "08:00", {{"商务座", 3}, {"一等座", 20}, {"二等座", 200}}),
                       Train("G5", "09:00", {{"二等座", 12}})});
    railsim::Account account;
    account.userName = kUiUser;
    account.password = kUiPassword;
    for (const auto& [name, id] :
         {std::pair{"王建国", "110105198503122316"}, std::pair{"李秀英", "310104199007080468"},
          std::pair{"陈思雨", "440304200309150820"}}) {
        railsim::Passenger p;
        p.name = name;
        p.idNo = id;
        account.passengers.push_back(p);
    }
    s.accounts.push_back(account);
    // Tile numbers lie six below the label numbers: label 8 is tile 2 and label 12 is tile 6.
    // SubmitLoginThroughWindow presses these two labels, so both places must change together.
    s.captchaRightTiles = {2, 6};  // 透明标签8 and 透明标签12
    s.queueSeconds = 0;
    s.proxyCount = 3;
    s.maxCancelsPerDay = 1000;
    return s;
}

std::unique_ptr<railsim::Simulator> StartUiSimulator(const QTemporaryDir& stateDir,
                                                     railsim::Scenario scenario) {
    if (!stateDir.isValid()) qFatal("no folder for the simulator's state");
    railsim::SimOptions options;
    options.stateDir = stateDir.path().toStdString();
    options.scenario = std::move(scenario);
    auto sim = std::make_unique<railsim::Simulator>(options);
    // The sink is in place before StartedProgram builds a window, so messages shown during
    // start-up are captured as well.
    CaptureMessages();
    return sim;
}

// Counted from today on each call, with month ends handled by QDate: on 30 April it gives 2 May,
// and UiTravelDateText ends in 05-02.
QDate UiTravelDate() {
    return QDate::currentDate().addDays(2);
}

std::string UiTravelDateText() {
    return UiTravelDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

std::unique_ptr<ProgramUnderTest> StartedProgram(const railsim::Simulator& sim) {
    auto program =
        StartProgram(sim.ServiceBase(), sim.ProviderBase(), sim.CaFile(), kTestStartupTickMs);
    // The spy records only signals emitted after it is created, so start-up must finish from the
    // event loop, which wait() runs, and not inside StartProgram.
    QSignalSpy started(program->window.get(), &MainWindow::startupFinished);
    if (!started.wait(kPatienceMs)) qFatal("start-up did not finish");
    return program;
}

void SubmitLoginThroughWindow(MainWindow* window, const char* password) {
    Control<QLineEdit>(window, "编辑框1")->setText(QString::fromUtf8(kUiUser));
    Control<QLineEdit>(window, "编辑框2")->setText(QString::fromUtf8(password));
    auto* panel = Control<QFrame>(window, "外形框1");
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮1"), Qt::LeftButton);
    // Visible alone is not enough: input sent to a disabled widget is ignored, so the tiles are
    // pressed only once the panel is enabled too.
    if (!QTest::qWaitFor([&] { return panel->isVisible() && panel->isEnabled(); }, kPatienceMs))
        qFatal("the captcha panel did not open");
    for (const char* tile : {"透明标签8", "透明标签12"}) {
        QTest::mousePress(Control<QLabel>(window, tile), Qt::LeftButton);
    }
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮3"), Qt::LeftButton);
}

// Both conditions must hold together, and the contact count must match exactly: with the default
// of 3, a list of two or four entries keeps waiting until the time runs out.
void LogInThroughWindow(ProgramUnderTest& program, int passengers, const char* password) {
    MainWindow* window = program.window.get();
    SubmitLoginThroughWindow(window, password);
    auto* panel = Control<QFrame>(window, "外形框1");
    auto* contacts = Control<QTreeWidget>(window, "超级列表框1");
    if (!QTest::qWaitFor(
            [&] { return !panel->isVisible() && contacts->topLevelItemCount() == passengers; },
            kPatienceMs))
        qFatal("the login did not finish");
}

void QueryThroughWindow(MainWindow* window, const char* from, const char* to) {
    Control<QDateEdit>(window, "日期框1")->setDate(UiTravelDate());
    Control<QLineEdit>(window, "编辑框3")->setText(QString::fromUtf8(from));
    Control<QLineEdit>(window, "编辑框4")->setText(QString::fromUtf8(to));
    auto* button = Control<QPushButton>(window, "超级按钮4");
    QTest::mouseClick(button, Qt::LeftButton);
    // The condition is tested before any waiting, so this relies on the click having disabled the
    // button by the time mouseClick returns. Re-enabling it then marks the end of the query.
    if (!QTest::qWaitFor([&] { return button->isEnabled(); }, kPatienceMs))
        qFatal("the query did not finish");
}

OrderSetupWindow* OpenOrderSetupThroughWindow(MainWindow* window, int row) {
    auto* grid = Control<QTableWidget>(window, "高级表格1");
    grid->setFocus();
    grid->setCurrentCell(row, 0);
    QTest::keyClick(grid, Qt::Key_Return);
    OrderSetupWindow* setup = nullptr;
    // The predicate stores the found child and tests it in one go. The search returns one match,
    // so no earlier setup may still exist below the window.
    if (!QTest::qWaitFor([&] { return (setup = window->findChild<OrderSetupWindow*>()); },
                         kPatienceMs))
        qFatal("the order setup did not open");
    return setup;
}

// Waits until the object is gone from the window's children, not merely hidden. The caller's
// `setup` pointer must not be used after this returns.
void ConfirmOrderSetup(MainWindow* window, OrderSetupWindow* setup) {
    QTest::mouseClick(Control<QPushButton>(setup, "超级按钮2"), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return window->findChild<OrderSetupWindow*>() == nullptr; },
                         kPatienceMs))
        qFatal("the order setup did not close");
}

void PickPassenger(OrderSetupWindow* setup, int passenger, int ticketType) {
    auto* passengers = Control<QComboBox>(setup, "组合框1");
    passengers->setCurrentIndex(passenger);
    // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so it is
    // emitted by hand for whatever listens to it.
    emit passengers->activated(passenger);
    Control<QComboBox>(setup, "组合框2")->setCurrentIndex(ticketType);
}

// The caller must have drained earlier messages and pass a spy with no signals recorded, since
// exactly one message and a count of 0 are expected. A failed check returns from this function
// only, leaving the setup open and the caller running.
void ExpectSetupRefused(OrderSetupWindow* setup, const QSignalSpy& confirmed,
                        const std::string& message) {
    // The QPointer turns null when the window is destroyed, which lets the last check run without
    // touching `setup` after close().
    const QPointer<OrderSetupWindow> alive(setup);
    QTest::mouseClick(Control<QPushButton>(setup, "超级按钮2"), Qt::LeftButton);
    QCOMPARE(TakeMessages(), std::vector<std::string>{message});
    QCOMPARE(confirmed.count(), 0);
    QVERIFY(setup->isVisible());
    setup->close();
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), kPatienceMs);
}

void AddTaskThroughWindow(MainWindow* window, int row, int passenger) {
    OrderSetupWindow* setup = OpenOrderSetupThroughWindow(window, row);
    PickPassenger(setup, passenger, 0);
    // A click toggles the box, so it selects the class only while the box is still unticked, as a
    // newly opened setup is expected to have it.
    QTest::mouseClick(Control<QCheckBox>(setup, "选择框3"), Qt::LeftButton);
    ConfirmOrderSetup(window, setup);
}

void StartTwoSoldOutTasks(const railsim::Simulator& sim, ProgramUnderTest& program) {
    // Checked first because free seats would let a worker buy and finish, and the wait for exactly
    // two running workers might then never be met.
    if (sim.Seats("G1", UiTravelDateText(), "二等座") != 0) qFatal("G1 is not sold out");
    MainWindow* window = program.window.get();
    LogInThroughWindow(program);
    QueryThroughWindow(window, "北京南|VNP", "上海虹桥|AOH");
    AddTaskThroughWindow(window, 1, 0);
    AddTaskThroughWindow(window, 1, 1);
    if (Control<QTreeWidget>(window, "超级列表框2")->topLevelItemCount() != 2)
        qFatal("the two tasks are not listed");
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮5"), Qt::LeftButton);
    // Returns with both workers still running; they go on until the test stops them or
    // ProgramUnderTest is destroyed.
    if (!QTest::qWaitFor([&] { return program.engine->RunningWorkers() == 2; }, kPatienceMs))
        qFatal("the two tasks' workers did not start");
}

void BuyThroughWindow(ProgramUnderTest& program) {
    MainWindow* window = program.window.get();
    LogInThroughWindow(program);
    QueryThroughWindow(window, "北京南|VNP", "上海虹桥|AOH");
    // Rows are picked by number, so the train code is checked before a task is set up on what
    // could be another train.
    if (Control<QTableWidget>(window, "高级表格1")->item(3, 0)->text() != QStringLiteral("G5"))
        qFatal("G5 is not in grid row 3");
    AddTaskThroughWindow(window, 3, 1);
    auto* log = Control<QPlainTextEdit>(window, "编辑框5");
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮5"), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return log->toPlainText().contains(QStringLiteral("购票成功!")); },
                         kPatienceMs))
        qFatal("G5 was not bought");
    // The success line alone does not show that the workers have ended. Stopping them and waiting
    // for a count of 0 lets a test look at the order with no worker still acting on it.
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮6"), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return program.engine->RunningWorkers() == 0; }, kPatienceMs))
        qFatal("the workers did not stop");
}

}  // namespace railgrab::testing
