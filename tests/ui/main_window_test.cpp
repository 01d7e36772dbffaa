// The main window and the order setup window driven as a person would, against the simulated
// service (real TLS, real proxies) on the offscreen platform.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>

#include "simulator.h"
#include "ui/message_box.h"
#include "ui/order_setup_window.h"
#include "ui/seat_order_text.h"
#include "ui/task_cells.h"
#include "ui/title_clock.h"
#include "ui_harness.h"
#include "ui_scenario.h"

using namespace railgrab;
using namespace railgrab::testing;

using SeatWishes = std::vector<SeatWish>;
// Registers the vector with Qt's meta-type system, which addColumn<SeatWishes> and QFETCH need to
// carry it through the data table of seatOrderForPeople. The macro has to stand at global scope,
// outside the anonymous namespace below.
Q_DECLARE_METATYPE(SeatWishes)

namespace {

// The order setup of G5 for an account whose one passenger, 王建国, has a known identity.
OrderSetupInput G5SetupForOnePassenger() {
    OrderSetupInput input;
    input.trainCode = "G5";
    input.travelDate = "2019-02-01";
    // Both station cells have the form of the train grid, station and time on two lines. The
    // window takes only the part before the break: orderSetupWindowChecks expects "北京南|VNP" in the
    // departure box.
    input.fromCell = "北京南|VNP\n09:00";
    input.toCell = "上海虹桥|AOH\n13:28";
    PassengerRecord p;
    p.passenger_name = "王建国";
    p.passenger_type = "1";
    p.passenger_type_name = "成人";
    input.passengers = {p};
    // Stands in for the account's identity lookup. It captures nothing, so the input can be handed
    // on and outlive this function, and any other name gives nullopt, that is, no known identity.
    input.findIdentity = [](const std::string& name) -> std::optional<PassengerIdentity> {
        if (name != "王建国") return std::nullopt;
        return PassengerIdentity{"中国居民身份证", "1", "110105198503122316"};
    };
    return input;
}

// Reads one column from the top-level rows in their shown order, so a single comparison checks
// contents, order and row count together. A list without rows gives an empty result.
QStringList Column(QTreeWidget* list, int column) {
    QStringList texts;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        texts << list->topLevelItem(r)->text(column);
    return texts;
}

// Every log line starts with the time it was written.
bool EveryLineTimed(const QPlainTextEdit* log) {
    // Checks the shape of the time and not its range: 29:59:59 would pass as well. The trailing
    // space belongs to the pattern, since the message follows it. Being static, the expression is
    // compiled once.
    static const QRegularExpression timed(QStringLiteral("^[0-2][0-9]:[0-5][0-9]:[0-5][0-9] "));
    // The log text ends in a line break, so a plain split would yield an empty last part that
    // could never match. Empty lines are therefore not checked.
    const QStringList lines = log->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (!timed.match(line).hasMatch()) return false;
    }
    // An empty log counts as a failure; otherwise the check would pass when nothing had been
    // written at all.
    return !lines.isEmpty();
}

// A fault that breaks the connection in place of an answer. The tests count on it hitting a single
// request: wholeRoadFromLoginToCancel injects it for a lookup and expects the very next lookup to
// succeed, without clearing anything in between.
railsim::Fault NoAnswer() {
    return {"reset", 0, "", 1};
}

// Copies the texts, so a result taken before an action can be compared with the box afterwards, as
// stationPickClosesList does.
QStringList ComboItems(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// A person's double click on a grid cell: a click, then the second press that the system
// reports as a double click.
void DoubleClickCell(QTableWidget* grid, int row, int column) {
    // visualRect() is in the viewport's coordinates, so the events below go to the viewport and
    // not to the grid itself, which would shift them by its frame and headers.
    const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// Counts over the whole life of the simulator, which all tests share. Callers must therefore take
// the number before an action and compare with it, never expect a fixed total.
int CaptchaFetches(const railsim::Simulator& sim) {
    int n = 0;
    // The comparison gives a bool, which adds 1 for a captcha request and 0 for any other.
    for (const auto& e : sim.Events()) n += e.path.find("getPassCodeNew") != std::string::npos;
    return n;
}

}  // namespace

// All tests share one simulator, while those that need the main window start a program of their
// own. What a test changes in the service stays for the next ones, and Qt Test runs the slots in
// the order declared: queryFillsGrid needs G1 sold out and so comes before
// wholeRoadFromLoginToCancel, which puts seats back on it.
class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    // Runs before each test and each data row. It throws away messages left by the one before, so
    // that a later check for no messages speaks of the current test alone.
    void init() { TakeMessages(); }

    void titleClockText_data();
    void titleClockText();
    void startupCoverRemovedWithProxies();
    void startupFailsWithoutProxies();
    void loginPanel();
    void stationSearch_data();
    void stationSearch();
    void stationPickClosesList();
    void queryFillsGrid();
    void orderSetupWindowChecks();
    void orderSetupChoiceRules_data();
    void orderSetupChoiceRules();
    void seatOrderForPeople_data();
    void seatOrderForPeople();
    void wholeRoadFromLoginToCancel();
    void deletingARunningTaskAsksAndStopsIt();
    void messageBoxesShowServiceTextsAsPlainText();
    void passengersWithoutAnAnswerAreToldSo();

  private:
    std::unique_ptr<ProgramUnderTest> Started();
    void LogIn(ProgramUnderTest& program);
    void Query(MainWindow* window, const char* from, const char* to);

    // Declared before the simulator that uses it, so the directory is removed only after the
    // simulator is gone, whichever way the object is destroyed.
    QTemporaryDir stateDir_;
    std::unique_ptr<railsim::Simulator> sim_;
};

void MainWindowTest::initTestCase() {
    sim_ = StartUiSimulator(stateDir_);
}

void MainWindowTest::cleanupTestCase() {
    // Stops the service here, after the last test, and not in the destructor, while its state
    // directory still exists.
    sim_.reset();
}

// Gives a program whose start-up is over, for tests that are not about the cover. The two start-up
// tests call StartProgram themselves, since they have to watch the ticks that this function waits
// out.
std::unique_ptr<ProgramUnderTest> MainWindowTest::Started() {
    auto program =
        StartProgram(sim_->ServiceBase(), sim_->ProviderBase(), sim_->CaFile(), kTestStartupTickMs);
    // The spy sees only signals sent from here on, so nothing may run the event loop between
    // starting the program and this line; a start-up that had already finished would make the wait
    // run into its time limit.
    QSignalSpy started(program->window.get(), &MainWindow::startupFinished);
    // wait() runs the event loop that the start-up timer needs. qFatal is used because QVERIFY
    // returns without a value and cannot stand in a function that returns a pointer.
    if (!started.wait(kPatienceMs)) qFatal("start-up did not finish");
    return program;
}

void MainWindowTest::titleClockText_data() {
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");
    // The expected end of the title only; the product and version part is the same in each row and
    // is added in the test. Parts that are zero are left out and none is padded: 10:03:07 gives
    // "10时3分7秒", 9:05:00 gives "9时5分", and midnight leaves the bare date.
    QTest::addColumn<QString>("tail");
    QTest::newRow("all parts") << 10 << 3 << 7 << "2019年2月1日10时3分7秒";
    QTest::newRow("full hour") << 10 << 0 << 0 << "2019年2月1日10时";
    QTest::newRow("minutes") << 9 << 5 << 0 << "2019年2月1日9时5分";
    QTest::newRow("midnight") << 0 << 0 << 0 << "2019年2月1日";
}

void MainWindowTest::titleClockText() {
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    QFETCH(QString, tail);
    // A fixed date keeps the result free of the machine's clock. The comparison below covers the
    // whole title, including the run of spaces before the date.
    const DateTimeValue when{2019, 2, 1, hour, minute, second};
    QCOMPARE(QString::fromStdString(TitleClockText(when)),
             QStringLiteral("Tiellen购票软件 当前版本：V3.0           ") + tail);
}

void MainWindowTest::startupCoverRemovedWithProxies() {
    auto program =
        StartProgram(sim_->ServiceBase(), sim_->ProviderBase(), sim_->CaFile(), kTestStartupTickMs);
    MainWindow* window = program->window.get();
    // The title during start-up differs from the later one: it names V2.0 here, and V3.0 once the
    // title clock has written it, which is waited for at the end of this test.
    QCOMPARE(window->windowTitle(), QStringLiteral("Tiellen购票软件 当前版本：V2.0"));
    auto* status = Control<QLabel>(window, "标签5");
    QCOMPARE(status->text(), QStringLiteral("软件启动中。。。"));
    // The captcha panel and the group box must be hidden while the cover is up, or they would show
    // through the start-up picture.
    QVERIFY(!Control<QFrame>(window, "外形框1")->isVisible());
    QVERIFY(!Control<QGroupBox>(window, "分组框7")->isVisible());
    QVERIFY(!Control<QLabel>(window, "图片框3")->pixmap().isNull());
    SaveShot(window, "ui-startup-cover");

    // The status after each tick, read right after the cover's own handler (connected first).
    QStringList shown;
    // Slots of one signal in one thread run in the order they were connected, which is why each
    // reading gives the text that the same tick has just set. The window as context object ends
    // the connection with it.
    connect(Control<QTimer>(window, "时钟3"), &QTimer::timeout, window,
            [&] { shown << status->text(); });
    QSignalSpy started(window, &MainWindow::startupFinished);
    QTRY_VERIFY_WITH_TIMEOUT(started.count() == 1, kPatienceMs);
    // The cover stays until the fifth tick at least, and longer only while the pool is on its
    // way, which on a loaded machine may take a few ticks more.
    QVERIFY2(shown.size() >= 5, qPrintable(shown.join(u'|')));
    // Only the first three texts are compared, because the number of ticks varies. From the third
    // on the text no longer changes, as the next check of the label shows.
    QCOMPARE(shown.mid(0, 3), (QStringList{QStringLiteral("软件启动中。。。"),
                                           QStringLiteral("加载IP代理数据。。。"),
                                           QStringLiteral("数据加载完毕，启动中。。。")}));
    QCOMPARE(status->text(), QStringLiteral("数据加载完毕，启动中。。。"));
    // The loop's name is passed as the failure text, so a part that stayed visible is named in the
    // report.
    for (const char* part : {"标签2", "标签3", "标签4", "标签5", "图片框3"}) {
        QVERIFY2(!Control<QWidget>(window, part)->isVisible(), part);
    }
    QVERIFY(!Control<QTimer>(window, "时钟3")->isActive());
    auto* log = Control<QPlainTextEdit>(window, "编辑框5");
    // The leading space is the one after the time stamp, and the line break ends the entry.
    // EveryLineTimed then checks the stamp itself.
    QVERIFY(log->toPlainText().endsWith(QStringLiteral(" 欢迎使用本软件，请多提意见！\n")));
    QVERIFY(EveryLineTimed(log));
    // The clock writes the title on its own timer, so it may still be the old one when start-up
    // ends. Only the beginning is compared, since the rest is the running time.
    QTRY_VERIFY_WITH_TIMEOUT(
        window->windowTitle().startsWith(QStringLiteral("Tiellen购票软件 当前版本：V3.0")),
        kPatienceMs);
    QVERIFY(TakeMessages().empty());
}

void MainWindowTest::startupFailsWithoutProxies() {
    // A provider that cannot be reached leaves the pool empty.
    auto program = StartProgram(sim_->ServiceBase(), "http://127.0.0.1:1", sim_->CaFile(), 20);
    MainWindow* window = program->window.get();
    QSignalSpy ticks(Control<QTimer>(window, "时钟3"), &QTimer::timeout);
    // The window hiding itself is the sign that start-up has given up. The tick count is read
    // right after it, and the eleventh tick must have been the last.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), kPatienceMs);
    QCOMPARE(ticks.count(), 11);
    QCOMPARE(TakeMessages(), std::vector<std::string>{"代理IP参数获取失败，重启软件！"});
    // At 20 ms a tick, 100 ms would hold about five more, so a timer that was still running would
    // show in the count below.
    QTest::qWait(100);  // no further tick, no second message
    QCOMPARE(ticks.count(), 11);
    QVERIFY(TakeMessages().empty());
}

// Logs in with the right account and captcha and returns once the passengers are listed. It needs
// a program past its start-up and a simulator that answers the passenger call, for it waits for
// exactly three rows.
void MainWindowTest::LogIn(ProgramUnderTest& program) {
    MainWindow* window = program.window.get();
    Control<QLineEdit>(window, "编辑框1")->setText(QString::fromUtf8(kUiUser));
    Control<QLineEdit>(window, "编辑框2")->setText(QString::fromUtf8(kUiPassword));
    auto* panel = Control<QFrame>(window, "外形框1");
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮1"), Qt::LeftButton);
    // The panel appears at once but is enabled only when the captcha picture has come. A disabled
    // widget takes no mouse events, so tiles pressed earlier would not be picked.
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible() && panel->isEnabled(), kPatienceMs);
    for (const char* tile : {"透明标签8", "透明标签12"}) {
        // A press is enough: the tiles are labels that toggle when the button goes down, and a
        // second press would take the pick back.
        QTest::mousePress(Control<QLabel>(window, tile), Qt::LeftButton);
    }
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮3"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), kPatienceMs);
    // The panel closes with the login itself, while the passengers come with a later answer, so
    // they need a wait of their own.
    QTRY_COMPARE_WITH_TIMEOUT(Control<QTreeWidget>(window, "超级列表框1")->topLevelItemCount(), 3,
                              kPatienceMs);
}

// Walks one window through each refusal in turn and then logs in. The steps build on each other:
// what one leaves in the boxes, the tiles and the buttons is what the next starts from.
void MainWindowTest::loginPanel() {
    auto program = Started();
    MainWindow* window = program->window.get();
    auto* account = Control<QLineEdit>(window, "编辑框1");
    auto* password = Control<QLineEdit>(window, "编辑框2");
    auto* login = Control<QPushButton>(window, "超级按钮1");
    auto* confirm = Control<QPushButton>(window, "超级按钮3");
    auto* panel = Control<QFrame>(window, "外形框1");
    auto* picture = Control<QLabel>(window, "图片框1");
    auto* wrongTile = Control<QLabel>(window, "透明标签7");
    QCOMPARE(password->echoMode(), QLineEdit::Password);

    QTest::mouseClick(login, Qt::LeftButton);
    // Refusals made without asking the service are there as soon as the click returns, so they are
    // read without waiting. This one must also leave the captcha panel closed.
    QCOMPARE(TakeMessages(), std::vector<std::string>{"请输入帐号密码！"});
    QVERIFY(!panel->isVisible());

    account->setText(QString::fromUtf8(kUiUser));
    password->setText(QStringLiteral("wrong-password"));
    QTest::mouseClick(login, Qt::LeftButton);
    QVERIFY(panel->isVisible());
    // Opening the panel needs no answer, but its picture does: the panel is visible right after
    // the click and becomes usable only when the picture is in.
    QTRY_VERIFY_WITH_TIMEOUT(!picture->pixmap().isNull() && panel->isEnabled(), kPatienceMs);

    QTest::mouseClick(confirm, Qt::LeftButton);
    QCOMPARE(TakeMessages(), std::vector<std::string>{"请选择验证码！"});

    // A tile toggles; a wrong pick takes the captcha-error path with a fresh picture.
    QTest::mousePress(wrongTile, Qt::LeftButton);
    // Two presses cancel out and leave the tile's text empty; the third, below, picks it for good.
    QTest::mousePress(wrongTile, Qt::LeftButton);
    QCOMPARE(wrongTile->text(), QString());
    QTest::mousePress(wrongTile, Qt::LeftButton);
    QCOMPARE(wrongTile->text(), QStringLiteral("√"));
    // Taken before the confirm, because the simulator has counted the fetches of the earlier tests
    // and of this panel's first picture too.
    const int fetches = CaptchaFetches(*sim_);
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(PendingMessages() > 0, kPatienceMs);
    QCOMPARE(TakeMessages(), std::vector<std::string>{"验证码错误!请重新输入"});
    // With a wrong captcha the picks are dropped, since they belong to the old picture. Confirm
    // stays locked until the new one has arrived, and the count then shows that exactly one was
    // fetched.
    QCOMPARE(wrongTile->text(), QString());
    QVERIFY(!confirm->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(confirm->isEnabled(), kPatienceMs);
    QCOMPARE(CaptchaFetches(*sim_), fetches + 1);

    // Right tiles with a wrong password: nothing changes but the service's reason is shown.
    QTest::mousePress(Control<QLabel>(window, "透明标签8"), Qt::LeftButton);
    QTest::mousePress(Control<QLabel>(window, "透明标签12"), Qt::LeftButton);
    SaveShot(window, "ui-login-captcha");
    QTest::mouseClick(confirm, Qt::LeftButton);
    // The click locks the button and the answer gives it back, so this waits for the answer. The
    // message has to be there by then.
    QTRY_VERIFY_WITH_TIMEOUT(confirm->isEnabled(), kPatienceMs);
    QCOMPARE(TakeMessages(),
             std::vector<std::string>{"密码输入错误。如果输错次数超过4次，用户将被锁定。"});
    QVERIFY(panel->isVisible());
    // Unlike after a wrong captcha, the picks stay when only the password was refused, which lets
    // the next step confirm again without pressing a tile.
    QCOMPARE(Control<QLabel>(window, "透明标签8")->text(), QStringLiteral("√"));
    QVERIFY(login->isEnabled());

    // The same picks with the right password log in.
    password->setText(QString::fromUtf8(kUiPassword));
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), kPatienceMs);
    // After a login the account can no longer be changed: the button and both boxes are locked.
    QVERIFY(!login->isEnabled() && !account->isEnabled() && !password->isEnabled());
    auto* contacts = Control<QTreeWidget>(window, "超级列表框1");
    QTRY_COMPARE_WITH_TIMEOUT(contacts->topLevelItemCount(), 3, kPatienceMs);
    QCOMPARE(Column(contacts, 0), (QStringList{"1", "2", "3"}));
    QCOMPARE(Column(contacts, 1), (QStringList{"王建国", "李秀英", "陈思雨"}));
    // This list writes the passenger type in round brackets, "成人(1)", whereas the order setup
    // writes "成人[1]". Texts of the two cannot be compared directly.
    QCOMPARE(contacts->topLevelItem(0)->text(3), QStringLiteral("成人(1)"));
    QVERIFY(contacts->topLevelItem(0)->text(4).endsWith(QStringLiteral("[1]")));
    QCOMPARE(contacts->currentItem(), contacts->topLevelItem(0));
    QVERIFY(TakeMessages().empty());
}

void MainWindowTest::stationSearch_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("count");
    // The expected start of the result; the count covers the rest. "BJ" finds 17 stations of which
    // the first five are compared, "北京" finds just those five.
    QTest::addColumn<QStringList>("first");
    const QStringList beijing = {"北京北|VAP", "北京东|BOP", "北京|BJP", "北京南|VNP",
                                 "北京西|BXP"};
    QTest::newRow("upper-case letters") << "BJ" << 17 << beijing;
    QTest::newRow("lower-case letters") << "bj" << 17 << beijing;
    QTest::newRow("Chinese name") << "北京" << 5 << beijing;
    // An empty expectation compares nothing in the list, so for this row and the next it is the
    // count of 0 that decides.
    QTest::newRow("one letter") << "b" << 0 << QStringList();
    QTest::newRow("mixed text") << "北b" << 0 << QStringList();
}

void MainWindowTest::stationSearch() {
    QFETCH(QString, typed);
    QFETCH(int, count);
    QFETCH(QStringList, first);
    auto program = Started();
    auto* edit = Control<QLineEdit>(program->window.get(), "编辑框3");
    auto* list = Control<QComboBox>(program->window.get(), "组合框1");
    edit->setFocus();
    // Letters are typed key by key; QTest types no Chinese, which arrives whole as from an
    // input method.
    if (typed.at(0).unicode() < 0x80) {
        // The search runs while the keys come in, so this also goes through the state after the
        // first letter, which by the "one letter" row finds nothing.
        QTest::keyClicks(edit, typed);
    } else {
        edit->setText(typed);
    }
    // The list may open while the text is being entered; it must neither take over the keys nor
    // change what is in the box.
    QCOMPARE(edit->text(), typed);
    QCOMPARE(list->count(), count);
    QCOMPARE(ComboItems(list).mid(0, first.size()), first);
    // Qt opens no empty combo box list, so an empty result leaves it closed.
    QCOMPARE(list->view()->isVisible(), count > 0);
}

void MainWindowTest::stationPickClosesList() {
    auto program = Started();
    MainWindow* window = program->window.get();
    auto* edit = Control<QLineEdit>(window, "编辑框4");
    auto* list = Control<QComboBox>(window, "组合框2");
    edit->setText(QStringLiteral("shanghai"));
    const QStringList found = ComboItems(list);
    const int row = static_cast<int>(found.indexOf(QStringLiteral("上海虹桥|AOH")));
    // indexOf gives -1 for a missing station, which would make an invalid index below.
    QVERIFY(row >= 0);
    QVERIFY(list->view()->isVisible());
    // The user picks the entry in the open list.
    list->view()->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list->view(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!list->view()->isVisible(), kPatienceMs);
    QCOMPARE(edit->text(), QStringLiteral("上海虹桥|AOH"));
    // Picking writes the entry into the edit box, which is itself a change of its text. The list
    // must keep its entries all the same, so the change may not start a new search.
    QCOMPARE(ComboItems(list), found);

    // An empty box changes nothing.
    edit->clear();
    QCOMPARE(ComboItems(list), found);
    QVERIFY(!list->view()->isVisible());
}

// Fills in date and stations, clicks and waits until the button is free again. That happens after
// an answer as well as after a failure, and at once if the query is refused, so callers check the
// messages and the grid themselves.
void MainWindowTest::Query(MainWindow* window, const char* from, const char* to) {
    Control<QDateEdit>(window, "日期框1")->setDate(UiTravelDate());
    Control<QLineEdit>(window, "编辑框3")->setText(QString::fromUtf8(from));
    Control<QLineEdit>(window, "编辑框4")->setText(QString::fromUtf8(to));
    auto* button = Control<QPushButton>(window, "超级按钮4");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), kPatienceMs);
}

void MainWindowTest::queryFillsGrid() {
    auto program = Started();
    MainWindow* window = program->window.get();
    auto* grid = Control<QTableWidget>(window, "高级表格1");
    auto* caption = Control<QGroupBox>(window, "分组框2");
    auto* date = Control<QDateEdit>(window, "日期框1");
    // Row 0 of the grid is its own heading, so an empty grid has one row and the trains begin at
    // row 1.
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 13)->text(), QStringLiteral("能否购票"));

    date->setDate(QDate::currentDate().addDays(-1));
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮4"), Qt::LeftButton);
    // The stations are still empty here too, yet only the date is complained about: the date is
    // checked first, and one message is given per click.
    QCOMPARE(TakeMessages(), std::vector<std::string>{"出发时间不能早于今天！"});
    date->setDate(UiTravelDate());
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮4"), Qt::LeftButton);
    QCOMPARE(TakeMessages(), std::vector<std::string>{"请选择站点"});
    QCOMPARE(caption->title(), QStringLiteral("列车查询结果"));

    Query(window, "北京南|VNP", "上海虹桥|AOH");
    QVERIFY(TakeMessages().empty());
    QCOMPARE(caption->title(), QStringLiteral("出发日期:") + UiTravelDate().toString("yyyy-MM-dd") +
                                   QStringLiteral("  北京南->上海虹桥(共查询到3趟列车)"));
    // The heading and three trains.
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("G1"));
    QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("北京南|VNP\n07:00"));
    QCOMPARE(grid->item(1, 13)->text(), QStringLiteral("×"));
    QCOMPARE(grid->item(2, 13)->text(), QStringLiteral("√"));
    // All 14 columns are checked, 0 to 13, since the shading is set per cell. A train that cannot
    // be bought is grey across its whole row; one that can keeps the default background.
    for (int c = 0; c < 14; ++c) {
        QCOMPARE(grid->item(1, c)->background().color(), QColor(128, 128, 128));
        QCOMPARE(grid->item(2, c)->background().style(), Qt::NoBrush);
    }
    QCOMPARE(grid->rowHeight(2), 40);
    QCOMPARE(grid->columnWidth(1), 80);
    SaveShot(window, "ui-query-results");

    // A query without an answer says so and keeps the trains and caption it had. The answer is
    // cut short: a reset would not do, since a query that meets one on the kept connection
    // goes again on a new connection, unnoticed.
    const QString caption3 = caption->title();
    sim_->InjectFault("/otn/leftTicket/queryZ", {"truncate", 0, "", 1});
    Query(window, "北京南|VNP", "上海虹桥|AOH");
    QCOMPARE(TakeMessages(), std::vector<std::string>{"网络错误，查询失败，请稍后重试"});
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("G1"));
    QCOMPARE(caption->title(), caption3);

    // Not logged in: a double click on a train asks for the login.
    DoubleClickCell(grid, 2, 0);
    // Row 2 can be bought, so the refusal comes from the missing login alone. No setup window may
    // have been created behind the message.
    QCOMPARE(TakeMessages(), std::vector<std::string>{"请先登录Tiellen帐号！"});
    QVERIFY(window->findChild<OrderSetupWindow*>() == nullptr);
}

void MainWindowTest::orderSetupWindowChecks() {
    const OrderSetupInput input = G5SetupForOnePassenger();
    // Created on the heap without a parent, because the window deletes itself after a confirmed
    // task. The QPointer turns null then, which the end of the test waits for.
    auto* window = new OrderSetupWindow(nullptr, input);
    QPointer<OrderSetupWindow> alive(window);
    QSignalSpy confirmed(window, &OrderSetupWindow::taskConfirmed);
    // open() shows the window as a modal one and returns at once, so the test can go on working
    // its controls; exec() would block here.
    window->open();
    auto* seatOrder = Control<QLabel>(window, "透明标签13");
    auto* first = Control<QCheckBox>(window, "选择框2");
    auto* second = Control<QCheckBox>(window, "选择框3");
    auto* confirm = Control<QPushButton>(window, "超级按钮2");
    QCOMPARE(Control<QLineEdit>(window, "编辑框3")->text(), QStringLiteral("北京南|VNP"));

    // Ticking moves a class to the end, unticking removes it.
    for (QCheckBox* box : {first, second, first, first}) QTest::mouseClick(box, Qt::LeftButton);
    // Traced through the four clicks: first class; first, second; second; second, first. The class
    // ticked again comes back at the end and not at its old place.
    QCOMPARE(seatOrder->text(), QStringLiteral("二等座| ,一等座| ,"));

    // The confirm checks in their order; each failure keeps the window open.
    Control<QLineEdit>(window, "编辑框1")->clear();
    // The four confirms each meet one more missing thing than the checks before them: train
    // number, passenger, ticket type, seat class. Each gap is filled before the next click, so the
    // order of the messages below is the order of the checks.
    QTest::mouseClick(confirm, Qt::LeftButton);
    Control<QLineEdit>(window, "编辑框1")->setText(QStringLiteral("G5"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    auto* passenger = Control<QComboBox>(window, "组合框1");
    passenger->setCurrentIndex(0);
    // Setting the index from code does not send activated(), which Qt keeps for a choice made by
    // the user. It is sent by hand, as the window fills in the identity on it.
    emit passenger->activated(0);
    QCOMPARE(Control<QLineEdit>(window, "编辑框5")->text(), QStringLiteral("中国居民身份证[1]"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    Control<QComboBox>(window, "组合框2")->setCurrentIndex(2);
    // Both classes are ticked at this point, so these clicks untick them and leave no seat class
    // chosen.
    for (QCheckBox* box : {first, second}) QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(seatOrder->text(), QString());
    QTest::mouseClick(confirm, Qt::LeftButton);
    QCOMPARE(TakeMessages(), (std::vector<std::string>{"列车信息不完整,请重新确认！",
                                                       "乘车人信息不完整,请重新确认！",
                                                       "请选择车票类型！", "请选择座位类型！"}));
    QCOMPARE(confirmed.count(), 0);
    QVERIFY(window->isVisible());
    SaveShot(window, "ui-order-setup");

    QTest::mouseClick(Control<QCheckBox>(window, "选择框8"), Qt::LeftButton);
    QTest::mouseClick(confirm, Qt::LeftButton);
    QCOMPARE(confirmed.count(), 1);
    // The first argument of the first signal. The cells below show that the ticket type is a
    // choice of its own: an adult passenger, "成人[1]", with a student ticket, "学生票(3)".
    const TripTask task = confirmed.at(0).at(0).value<TripTask>();
    QCOMPARE(TaskCells(task),
             (QStringList{"G5", "北京南|VNP", "上海虹桥|AOH", "2019-02-01", "王建国(成人[1])",
                          "学生票(3)", "中国居民身份证[1](110105198503122316)", "无座"}));
    QCOMPARE(SeatOrderLabel(task.seats), std::string("无座| ,"));
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), kPatienceMs);  // closed and deleted
}

void MainWindowTest::orderSetupChoiceRules_data() {
    QTest::addColumn<QStringList>("classes");  // check boxes ticked, in order
    QTest::addColumn<QString>("berth");
    QTest::addColumn<QString>("seat");
    // In the rows with a message the choice fits none of the ticked classes. The label still shows
    // those classes, with the unfitting choice left out.
    QTest::addColumn<QString>("message");    // empty: the task is confirmed
    QTest::addColumn<QString>("seatOrder");  // the label and the task's column 7
    QTest::addColumn<bool>("choicesFirst");  // the boxes set before the ticks, or after
    QTest::newRow("nothing chosen") << QStringList{"二等座", "硬卧"} << "不限"
                                    << "不限"
                                    << ""
                                    << "二等座| ,硬卧| ," << false;
    // 1F is written to first and second class, which have that seat, and left blank for the hard
    // seat between them. One class that can use the choice is enough for the task to be accepted.
    QTest::newRow("window seat goes to the seat classes only")
        << QStringList{"一等座", "硬座", "二等座"} << "不限"
        << "1F"
        << ""
        << "一等座|1F,硬座| ,二等座|1F," << true;
    QTest::newRow("berth goes to the sleepers only")
        << QStringList{"软卧", "二等座", "硬卧"} << "下铺"
        << "不限"
        << ""
        << "软卧|下铺,二等座| ,硬卧|下铺," << false;
    QTest::newRow("both, each where it fits") << QStringList{"硬卧", "二等座"} << "上铺"
                                              << "1A"
                                              << ""
                                              << "硬卧|上铺,二等座|1A," << true;
    QTest::newRow("1B only where the class has it") << QStringList{"一等座", "二等座"} << "不限"
                                                    << "1B"
                                                    << ""
                                                    << "一等座| ,二等座|1B," << false;
    // Soft sleepers have no middle berth, so the choice goes to the hard sleeper alone. With soft
    // sleepers only, in a later row, the same choice is refused.
    QTest::newRow("middle berth in soft sleepers only with hard sleepers")
        << QStringList{"软卧", "硬卧"} << "中铺"
        << "不限"
        << ""
        << "软卧| ,硬卧|中铺," << true;
    QTest::newRow("a seat position with only sleepers") << QStringList{"硬卧"} << "不限"
                                                        << "1A"
                                                        << "所选座位与席别不符"
                                                        << "硬卧| ," << false;
    QTest::newRow("a berth with only seats") << QStringList{"二等座", "硬座"} << "下铺"
                                             << "不限"
                                             << "所选座位与席别不符"
                                             << "二等座| ,硬座| ," << true;
    QTest::newRow("a middle berth with only soft sleepers") << QStringList{"软卧"} << "中铺"
                                                            << "不限"
                                                            << "所选座位与席别不符"
                                                            << "软卧| ," << false;
    QTest::newRow("a letter business class lacks") << QStringList{"商务座"} << "不限"
                                                   << "1D"
                                                   << "所选座位与席别不符"
                                                   << "商务座| ," << true;
    // Berth and seat are judged separately: 1A fits second class, but no sleeper is ticked for the
    // lower berth, so the whole setup is refused.
    QTest::newRow("a fitting seat does not excuse an unfitting berth")
        << QStringList{"二等座"} << "下铺"
        << "1A"
        << "所选座位与席别不符"
        << "二等座|1A," << false;
}

void MainWindowTest::orderSetupChoiceRules() {
    QFETCH(QStringList, classes);
    QFETCH(QString, berth);
    QFETCH(QString, seat);
    QFETCH(QString, message);
    QFETCH(QString, seatOrder);
    QFETCH(bool, choicesFirst);
    const OrderSetupInput input = G5SetupForOnePassenger();
    auto* window = new OrderSetupWindow(nullptr, input);
    QPointer<OrderSetupWindow> alive(window);
    QSignalSpy confirmed(window, &OrderSetupWindow::taskConfirmed);
    window->open();
    auto* berthBox = Control<QComboBox>(window, "组合框3");
    auto* seatBox = Control<QComboBox>(window, "组合框4");
    // No preference is the first item of both boxes and chosen at first.
    QCOMPARE(berthBox->currentText(), QStringLiteral("不限"));
    // Being at index 0 matters as well as the text: a box that is never touched must mean no
    // preference.
    QCOMPARE(berthBox->currentIndex(), 0);
    QCOMPARE(seatBox->currentText(), QStringLiteral("不限"));
    QCOMPARE(seatBox->currentIndex(), 0);
    auto* passenger = Control<QComboBox>(window, "组合框1");
    passenger->setCurrentIndex(0);
    emit passenger->activated(0);
    Control<QComboBox>(window, "组合框2")->setCurrentIndex(0);

    // The label follows the boxes whether they are set before the ticks or after them.
    const auto choose = [&] {
        // On a box that cannot be edited, setCurrentText() does nothing for an unknown text.
        // Looking it up first keeps a misspelt row from being tested with the old choice.
        QVERIFY(berthBox->findText(berth) >= 0);
        QVERIFY(seatBox->findText(seat) >= 0);
        berthBox->setCurrentText(berth);
        seatBox->setCurrentText(seat);
    };
    if (choicesFirst) choose();
    for (const QString& name : classes) {
        QCheckBox* box = nullptr;
        // Finds the check box by its caption, so the rows can name classes as they are shown. The
        // pointer stays null when no caption matches, which the check below reports.
        for (QCheckBox* b : window->findChildren<QCheckBox*>()) {
            if (b->text() == name) box = b;
        }
        QVERIFY(box != nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
    }
    if (!choicesFirst) choose();
    // Read before the confirm, so rows that end in a refusal have their label checked too.
    QCOMPARE(Control<QLabel>(window, "透明标签13")->text(), seatOrder);

    if (!message.isEmpty()) {
        ExpectSetupRefused(window, confirmed, message.toStdString());
        return;
    }
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮2"), Qt::LeftButton);
    QVERIFY(TakeMessages().empty());
    QCOMPARE(confirmed.count(), 1);
    const TripTask task = confirmed.at(0).at(0).value<TripTask>();
    // The task must carry the same text as the label, so what the user saw is what will be
    // grabbed.
    QCOMPARE(QString::fromStdString(SeatOrderLabel(task.seats)), seatOrder);
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), kPatienceMs);
}

void MainWindowTest::seatOrderForPeople_data() {
    QTest::addColumn<SeatWishes>("seats");
    QTest::addColumn<QString>("shown");  // in the grab list
    // A wish holds the class code, then the seat, then the berth. Without a choice only the class
    // is named; otherwise the choice follows in brackets, and entries are joined with "、" in their
    // order.
    QTest::newRow("no choice") << SeatWishes{{"O"}} << "二等座";
    QTest::newRow("each entry its own") << SeatWishes{{"M", "1A"}, {"3", "", Berth::kLower}, {"1"}}
                                        << "一等座(1A靠窗)、硬卧(下铺)、硬座";
    QTest::newRow("aisle") << SeatWishes{{"O", "1C"}} << "二等座(1C靠过道)";
    QTest::newRow("middle") << SeatWishes{{"O", "1B"}} << "二等座(1B中间)";
    // Rows written elsewhere: a choice the engine will not send says so.
    QTest::newRow("a letter the class lacks") << SeatWishes{{"9", "1B"}} << "商务座(1B，不可选)";
    QTest::newRow("an unknown choice") << SeatWishes{{"O", "靠窗"}} << "二等座(靠窗，不可选)";
    QTest::newRow("empty") << SeatWishes{} << "";
}

void MainWindowTest::seatOrderForPeople() {
    QFETCH(SeatWishes, seats);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(ReadableSeatOrder(seats)), shown);
}

// One test for the whole way, because each stage needs what the one before produced: the task, the
// purchase, the unpaid order. It cancels that order at the end but leaves G1 with seats, which the
// next test takes back.
void MainWindowTest::wholeRoadFromLoginToCancel() {
    auto program = Started();
    MainWindow* window = program->window.get();
    LogIn(*program);
    Query(window, "北京南|VNP", "上海虹桥|AOH");
    auto* grid = Control<QTableWidget>(window, "高级表格1");
    QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("G1"));  // sold out in every class
    // The picker moves on after the query: the task is for the day the grid shows.
    Control<QDateEdit>(window, "日期框1")->setDate(UiTravelDate().addDays(1));

    // Double click the sold-out train and set up a task for its second class.
    DoubleClickCell(grid, 1, 0);
    OrderSetupWindow* setup = nullptr;
    // The assignment inside the condition is repeated on each try, so the pointer holds the window
    // as soon as it exists.
    QTRY_VERIFY_WITH_TIMEOUT((setup = window->findChild<OrderSetupWindow*>()) != nullptr,
                             kPatienceMs);
    QCOMPARE(Control<QLineEdit>(setup, "编辑框1")->text(), QStringLiteral("G1"));
    // The picker already stands on the day after, so this fails if the setup read its date from
    // there and not from the query.
    QCOMPARE(Control<QLineEdit>(setup, "编辑框2")->text(),
             QString::fromStdString(UiTravelDateText()));
    QCOMPARE(Control<QLineEdit>(setup, "编辑框4")->text(), QStringLiteral("上海虹桥|AOH"));
    auto* passenger = Control<QComboBox>(setup, "组合框1");
    QCOMPARE(ComboItems(passenger).size(), 3);
    passenger->setCurrentIndex(1);
    // As Qt sends activated() only for a user's choice, it is sent by hand; the identity number
    // checked next is filled in by it.
    emit passenger->activated(1);
    QCOMPARE(Control<QLineEdit>(setup, "编辑框6")->text(), QStringLiteral("310104199007080468"));
    Control<QComboBox>(setup, "组合框2")->setCurrentIndex(0);
    QTest::mouseClick(Control<QCheckBox>(setup, "选择框3"), Qt::LeftButton);
    Control<QComboBox>(setup, "组合框4")->setCurrentText(QStringLiteral("1F"));  // a window seat
    QTest::mouseClick(Control<QPushButton>(setup, "超级按钮2"), Qt::LeftButton);
    QVERIFY(TakeMessages().empty());
    auto* tabs = Control<QTabWidget>(window, "高级选择夹1");
    // Confirming moves the user to the grab page and adds the row before the click returns, so
    // neither is waited for.
    QCOMPARE(tabs->currentIndex(), 1);
    auto* tasks = Control<QTreeWidget>(window, "超级列表框2");
    QCOMPARE(tasks->topLevelItemCount(), 1);
    QCOMPARE(tasks->topLevelItem(0)->text(4), QStringLiteral("李秀英(成人[1])"));
    QCOMPARE(tasks->topLevelItem(0)->text(7), QStringLiteral("二等座(1F靠窗)"));

    // Grab: the train stays sold out until the service releases seats.
    auto* start = Control<QPushButton>(window, "超级按钮5");
    auto* log = Control<QPlainTextEdit>(window, "编辑框5");
    auto* attempts = Control<QLabel>(window, "透明标签20");
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(!start->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains(QStringLiteral("抢票开始！抢票线程：")),
                             kPatienceMs);
    // The label begins as the bare caption, which also passes the first condition. The second one
    // makes sure that an attempt has really been counted.
    QTRY_VERIFY_WITH_TIMEOUT(attempts->text().startsWith(QStringLiteral("尝试次数：")) &&
                                 attempts->text() != QStringLiteral("尝试次数："),
                             kPatienceMs);
    // The row tells what its task is doing.
    const QRegularExpression polling(
        QStringLiteral("^查询中 第[0-9]+次 [0-2][0-9]:[0-5][0-9]:[0-5][0-9]$"));
    // While it polls, the row's text changes with each attempt, so it is matched by its shape:
    // state, number of tries, time.
    QTRY_VERIFY_WITH_TIMEOUT(polling.match(tasks->topLevelItem(0)->text(8)).hasMatch(),
                             kPatienceMs);
    // The column is narrower than its text at the starting size; widened, as a user would drag
    // its edge, for the picture.
    tasks->resizeColumnToContents(8);
    SaveShot(window, "ui-grab-status");
    // Seats come back only now, after the waits above have seen failed tries, so the purchase
    // proves that the workers notice a release and not merely a train that had seats from the
    // start.
    sim_->SetSeats("G1", UiTravelDateText(), "二等座", 5);
    const QString success = QStringLiteral("购票成功!日期：") +
                            QString::fromStdString(UiTravelDateText()) +
                            QStringLiteral(",车次：G1,购票人：李秀英");
    QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains(success), kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(tasks->topLevelItem(0)->text(8), QStringLiteral("购票成功"),
                              kPatienceMs);
    QVERIFY(EveryLineTimed(log));
    // The purchase brings the unpaid order's page up; the picture shows the grab page's log.
    QTRY_COMPARE_WITH_TIMEOUT(tabs->currentIndex(), 2, 10000);
    tabs->setCurrentIndex(1);
    SaveShot(window, "ui-grab-success");
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮6"), Qt::LeftButton);
    // The button has been locked since the start of the grab. Stopping gives it back, though not
    // necessarily within the click.
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), kPatienceMs);

    // The unpaid order counts down; cancel it.
    tabs->setCurrentIndex(2);
    auto* orders = Control<QTreeWidget>(window, "超级列表框3");
    QTRY_COMPARE_WITH_TIMEOUT(orders->topLevelItemCount(), 1, kPatienceMs);
    QCOMPARE(orders->topLevelItem(0)->text(2), QStringLiteral("G1"));
    QCOMPARE(orders->topLevelItem(0)->text(5), QStringLiteral("李秀英"));
    QCOMPARE(orders->topLevelItem(0)->text(9), QStringLiteral("可以"));
    // Five seats came back, row 1 A to F: the order got the window seat asked for.
    QVERIFY(orders->topLevelItem(0)->text(6).endsWith(QStringLiteral("车01F号)")));
    auto* countdown = Control<QLabel>(window, "标签1");
    // Minutes have no leading zero. The pattern also accepts "0分0秒", the text shown when nothing
    // is counting, which the wait therefore rules out separately.
    const QRegularExpression counting(QStringLiteral("^([1-9][0-9]*|[0-9])分[0-9]+秒$"));
    QTRY_VERIFY_WITH_TIMEOUT(counting.match(countdown->text()).hasMatch() &&
                                 countdown->text() != QStringLiteral("0分0秒"),
                             kPatienceMs);
    SaveShot(window, "ui-unfinished-order");
    auto* ordersCaption = Control<QGroupBox>(window, "分组框6");
    QCOMPARE(ordersCaption->title(), QStringLiteral("当前未完成订单列表"));
    QVERIFY(!countdown->styleSheet().contains(QStringLiteral("red")));  // half an hour left

    // A lookup without an answer keeps the listed order and says it failed.
    sim_->InjectFault("/otn/queryOrder/queryMyOrderNoComplete", NoAnswer());
    // Leaving the page and coming back makes it look the order up again, and this lookup meets the
    // fault.
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(2);
    QTRY_COMPARE_WITH_TIMEOUT(ordersCaption->title(), QStringLiteral("订单查询失败，请稍后重试"),
                              kPatienceMs);
    QCOMPARE(orders->topLevelItemCount(), 1);
    // The countdown must go on after a failed lookup, since the order is still unpaid and its time
    // still runs.
    QVERIFY(Control<QTimer>(window, "时钟2")->isActive());
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(2);
    QTRY_COMPARE_WITH_TIMEOUT(ordersCaption->title(), QStringLiteral("当前未完成订单列表"),
                              kPatienceMs);
    // Still one row: a repeated lookup replaces the listed order and does not add it again.
    QCOMPARE(orders->topLevelItemCount(), 1);

    auto* cancel = Control<QPushButton>(window, "超级按钮7");
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(TakeMessages(), std::vector<std::string>{"请选择欲取消的订单！"});
    // Kept now, because the row is gone by the time the message with this number is compared.
    const std::string seq = orders->topLevelItem(0)->text(0).toStdString();
    QVERIFY(!seq.empty());
    orders->setCurrentItem(orders->topLevelItem(0));
    // A cancel without an answer is told and changes nothing.
    sim_->InjectFault("/otn/queryOrder/cancelNoCompleteMyOrder", NoAnswer());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(PendingMessages() > 0, kPatienceMs);
    QCOMPARE(TakeMessages(), std::vector<std::string>{"网络错误，取消订单失败，请稍后重试"});
    QCOMPARE(orders->topLevelItemCount(), 1);
    // The button is locked during the call. A click on it before it is given back would be lost,
    // and the wait for the second message would run out.
    QTRY_VERIFY_WITH_TIMEOUT(cancel->isEnabled(), kPatienceMs);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(PendingMessages() > 0, kPatienceMs);
    QCOMPARE(TakeMessages(), std::vector<std::string>{"订单：" + seq + " 取消成功"});
    QCOMPARE(orders->topLevelItemCount(), 0);
    // Right after a cancel the text is "0秒"; only the next lookup, below, puts it back to "0分0秒".
    QCOMPARE(countdown->text(), QStringLiteral("0秒"));
    QVERIFY(!Control<QTimer>(window, "时钟2")->isActive());

    // With no order listed, the countdown is back at its start.
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(2);
    QTRY_COMPARE_WITH_TIMEOUT(ordersCaption->title(), QStringLiteral("未查询到订单信息"),
                              kPatienceMs);
    QCOMPARE(countdown->text(), QStringLiteral("0分0秒"));
    QVERIFY(!Control<QTimer>(window, "时钟2")->isActive());
}

// Two tasks grab a sold-out train; deleting one asks first, and a yes stops only its workers.
void MainWindowTest::deletingARunningTaskAsksAndStopsIt() {
    // The test before left seats on this train in the shared simulator. With them the tasks could
    // buy at once, and no worker would be left running to be deleted.
    sim_->SetSeats("G1", UiTravelDateText(), "二等座", 0);
    auto program = Started();
    MainWindow* window = program->window.get();
    StartTwoSoldOutTasks(*sim_, *program);
    QVERIFY(TakeMessages().empty());
    auto* tasks = Control<QTreeWidget>(window, "超级列表框2");

    std::vector<std::string> questions;
    bool answer = false;
    // Takes the place of the question box and answers with the current value of answer, so one
    // hook serves both the no and the yes. It refers to local variables and must be removed before
    // the test ends.
    SetQuestionAnswerForTesting([&](const std::string& question) {
        questions.push_back(question);
        return answer;
    });
    auto* remove = Control<QPushButton>(window, "超级按钮10");
    tasks->setCurrentItem(tasks->topLevelItem(0));
    QTest::mouseClick(remove, Qt::LeftButton);
    // A no changes nothing: both rows stay and both workers keep running.
    QCOMPARE(questions, std::vector<std::string>{"该任务正在抢票，确定删除并停止吗？"});
    QCOMPARE(tasks->topLevelItemCount(), 2);
    QCOMPARE(program->engine->RunningWorkers(), 2);

    answer = true;
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(questions.size(), std::size_t{2});
    QCOMPARE(tasks->topLevelItemCount(), 1);
    // The remaining row has to be the other passenger's, which shows that the chosen task was
    // removed and not just any one.
    QCOMPARE(tasks->topLevelItem(0)->text(4), QStringLiteral("李秀英(成人[1])"));
    // The row goes with the click, but its worker ends only at its next chance to stop, hence the
    // wait. One must be left, the other task's.
    QTRY_COMPARE_WITH_TIMEOUT(program->engine->RunningWorkers(), 1, kPatienceMs);

    // Once grabbing has stopped, a task goes without a question.
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮6"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(program->engine->RunningWorkers(), 0, kPatienceMs);
    tasks->setCurrentItem(tasks->topLevelItem(0));
    QTest::mouseClick(remove, Qt::LeftButton);
    // Still two, so this deletion asked nothing.
    QCOMPARE(questions.size(), std::size_t{2});
    QCOMPARE(tasks->topLevelItemCount(), 0);
    // Takes the hook away, as it would otherwise point to variables of a test that has ended.
    SetQuestionAnswerForTesting({});
}

// A service text with markup is shown as the characters it is, in both kinds of box.
void MainWindowTest::messageBoxesShowServiceTextsAsPlainText() {
    std::vector<Qt::TextFormat> formats;
    std::vector<QString> texts;
    // Has to be called before the box is opened: the box blocks its caller in an event loop of its
    // own, and the zero timer fires inside that loop, where the box is the active modal widget.
    const auto closeNextBox = [&] {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            formats.push_back(box->textFormat());
            texts.push_back(box->text());
            // Ends the box's loop and lets the blocked call return. Both kinds of box are closed
            // this way, and the answer itself is not looked at.
            box->done(QMessageBox::No);
        });
    };
    const std::string service =
        "您还有未处理的订单，请您到<a "
        "href=\"../queryOrder/initNoComplete\">[未完成订单]</a>进行处理!";
    SetMessageSinkForTesting({});
    closeNextBox();
    ShowMessage(nullptr, service);
    closeNextBox();
    AskToConfirm(nullptr, service);
    // Goes back to collecting messages, because a real box in a later test would block it with
    // nobody there to close it.
    CaptureMessages();
    // Two entries prove that both boxes really opened; a box that was skipped would leave the list
    // short.
    QCOMPARE(formats, (std::vector<Qt::TextFormat>{Qt::PlainText, Qt::PlainText}));
    QCOMPARE(texts, (std::vector<QString>(2, QString::fromStdString(service))));
}

// The service takes the login but its passenger list never arrives: the user is told that the
// network failed, not left with an empty list that reads like an account without passengers.
void MainWindowTest::passengersWithoutAnAnswerAreToldSo() {
    sim_->InjectFault("/otn/confirmPassenger/getPassengerDTOs", NoAnswer());
    auto program = StartedProgram(*sim_);
    // The LogIn() of this class cannot be used here: it waits for three passenger rows, which
    // never come in this test.
    LogInThroughWindow(*program, 0);
    QTRY_VERIFY_WITH_TIMEOUT(PendingMessages() > 0, kPatienceMs);
    QCOMPARE(TakeMessages(), std::vector<std::string>{"网络错误，乘车人加载失败"});
    QCOMPARE(Control<QTreeWidget>(program->window.get(), "超级列表框1")->topLevelItemCount(), 0);
}

// Written out in place of QTEST_MAIN, because font and style have to be set before the tests and
// the process has to end in its own way after them.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // A fixed font, size in pixels and style keep the layout and the saved pictures from following
    // the settings of the machine.
    font.setPixelSize(12);
    QApplication::setFont(font);
    app.setStyle(QStringLiteral("Fusion"));
    int code = 0;
    {
        // The inner block destroys the test object before the process ends, since quick_exit would
        // not run its destructor.
        MainWindowTest test;
        code = QTest::qExec(&test, argc, argv);
    }  // the simulator and its proxies stop here
    // Workers may still be inside requests to the stopped service; end without waiting.
    std::fflush(nullptr);
    // Skips the destructors of static objects, which could wait for those workers or pull data
    // from under them. It does not flush the output streams either, so that is done just before.
    // The code is the result of qExec, 0 when all tests passed.
    std::quick_exit(code);
}

#include "main_window_test.moc"
