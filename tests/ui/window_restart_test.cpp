// The grab list, the proxy controls and the last query survive closing and reopening the
// window; a damaged file is moved aside with a message; a file that cannot be read is left as
// it is, with a message, and never written over; a task whose day has gone comes back
// marked and is never handed to the grab engine. Each test has its own config folder.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/kept_state.h"
#include "app/state_file.h"
#include "route_task.h"
#include "ui/order_setup_window.h"
#include "ui_scenario.h"

using namespace railgrab;
using namespace railgrab::testing;

namespace {

// The program as it starts: the window, then the state kept from the last run.
std::unique_ptr<ProgramUnderTest> OpenWindow(const railsim::Simulator& sim) {
    auto program = StartedProgram(sim);
    KeepWindowState(*program->window, StateFilePath());
    return program;
}

QStringList RowTexts(QTreeWidgetItem* item) {
    QStringList texts;
    for (int c = 0; c < item->treeWidget()->columnCount(); ++c) texts << item->text(c);
    return texts;
}

// A task for the sold-out G1 in second and first class at a window seat.
void AddWindowSeatTask(MainWindow* window) {
    OrderSetupWindow* setup = OpenOrderSetupThroughWindow(window, 1);
    PickPassenger(setup, 0, 2);
    QTest::mouseClick(Control<QCheckBox>(setup, "选择框3"), Qt::LeftButton);
    QTest::mouseClick(Control<QCheckBox>(setup, "选择框2"), Qt::LeftButton);
    Control<QComboBox>(setup, "组合框4")->setCurrentText(QStringLiteral("1F"));
    ConfirmOrderSetup(window, setup);
}

// A trip for G1 and G5 on the grid's day and the second day after it, for 王建国 with 陈思雨
// on a child's ticket, the seat class first.
void AddTrip(MainWindow* window) {
    OrderSetupWindow* setup = OpenOrderSetupThroughWindow(window, 1);
    PickPassenger(setup, 0, 0);
    QTest::mouseClick(Control<QCheckBox>(setup, "选择框3"), Qt::LeftButton);
    auto* companions = Control<QTableWidget>(setup, "同行乘客表");
    QCOMPARE(companions->rowCount(), 2);
    ToggleWithSpace(companions, companions->model()->index(1, 0));
    qobject_cast<QComboBox*>(companions->cellWidget(1, 1))->setCurrentIndex(1);
    // The grid's other trains, and the days after the grid's, all on sale.
    auto* trains = Control<QListWidget>(setup, "备选车次列表");
    QCOMPARE(trains->count(), 2);
    QCOMPARE(trains->item(0)->text(), QStringLiteral("G3"));
    QCOMPARE(trains->item(1)->text(), QStringLiteral("G5"));
    ToggleWithSpace(trains, trains->model()->index(1, 0));
    auto* dates = Control<QListWidget>(setup, "备选日期列表");
    QCOMPARE(dates->count(), 4);
    for (int r = 0; r < 4; ++r) {
        QCOMPARE(dates->item(r)->text(), UiTravelDate().addDays(r + 1).toString("yyyy-MM-dd"));
    }
    ToggleWithSpace(dates, dates->model()->index(1, 0));
    Control<QComboBox>(setup, "优先规则框")->setCurrentIndex(1);
    ConfirmOrderSetup(window, setup);
}

SavedWindowState TasksDated(const std::vector<std::string>& dates) {
    SavedWindowState state;
    for (const std::string& date : dates) {
        state.grabList.tasks.push_back(
            RouteTask("G1", date, {"乘客", "1", "成人", "1", "身份证", "X1", TicketType::kAdult},
                      {{"O", "1A"}}));
    }
    return state;
}

}  // namespace

class WindowRestartTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase() { sim_.reset(); }
    void init();

    void grabListProxyAndLastQueryComeBack();
    void damagedFileIsMovedAsideWithAMessage();
    void unreadableFileIsToldAndNeverWrittenOver();
    void taskOfAPastDayComesBackMarkedAndIsNotGrabbed();

  private:
    QTemporaryDir stateDir_;
    std::unique_ptr<QTemporaryDir> configHome_;
    std::unique_ptr<railsim::Simulator> sim_;
};

void WindowRestartTest::initTestCase() {
    sim_ = StartUiSimulator(stateDir_);
}

void WindowRestartTest::init() {
    TakeMessages();
    configHome_ = std::make_unique<QTemporaryDir>();
    QVERIFY(configHome_->isValid());
    qputenv("XDG_CONFIG_HOME", configHome_->path().toUtf8());
}

void WindowRestartTest::grabListProxyAndLastQueryComeBack() {
    QStringList task;
    QStringList trip;
    {
        auto program = OpenWindow(*sim_);
        MainWindow* window = program->window.get();
        LogInThroughWindow(*program);
        QTest::mouseClick(Control<QRadioButton>(window, "单选框2"), Qt::LeftButton);
        QueryThroughWindow(window, "北京南|VNP", "上海虹桥|AOH");
        AddWindowSeatTask(window);
        AddTrip(window);
        auto* count = Control<QLineEdit>(window, "编辑框6");
        count->clear();
        QTest::keyClicks(count, QStringLiteral("7"));
        QTest::mouseClick(Control<QCheckBox>(window, "选择框1"), Qt::LeftButton);
        auto* list = Control<QTreeWidget>(window, "超级列表框2");
        QCOMPARE(list->topLevelItemCount(), 2);
        task = RowTexts(list->topLevelItem(0));
        QCOMPARE(task.value(7), QStringLiteral("二等座(1F靠窗)、一等座(1F靠窗)"));
        trip = RowTexts(list->topLevelItem(1));
        QCOMPARE(trip.value(0), QStringLiteral("G1/G5"));
        // The query is set to something else after it was sent: the sent one is kept.
        Control<QLineEdit>(window, "编辑框3")->setText(QStringLiteral("南京南|NKH"));
    }
    const QString file = QString::fromStdString(StateFilePath());
    QVERIFY(QFile::exists(file));
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(!kept.readAll().contains(kUiPassword));

    auto program = OpenWindow(*sim_);
    MainWindow* window = program->window.get();
    auto* list = Control<QTreeWidget>(window, "超级列表框2");
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(RowTexts(list->topLevelItem(0)), task);
    QCOMPARE(RowTexts(list->topLevelItem(1)), trip);
    QCOMPARE(Control<QLineEdit>(window, "编辑框6")->text(), QStringLiteral("7"));
    QVERIFY(Control<QCheckBox>(window, "选择框1")->isChecked());
    QCOMPARE(Control<QLineEdit>(window, "编辑框3")->text(), QStringLiteral("北京南|VNP"));
    QCOMPARE(Control<QLineEdit>(window, "编辑框4")->text(), QStringLiteral("上海虹桥|AOH"));
    QCOMPARE(Control<QDateEdit>(window, "日期框1")->date(), UiTravelDate());
    QVERIFY(Control<QRadioButton>(window, "单选框2")->isChecked());
    // The engine grabs the task that came back, as it would a new one.
    const std::vector<KeyedTripTask> tasks = GrabPageOf(window)->TasksToGrab();
    QCOMPARE(tasks.size(), std::size_t{2});
    // The seat choice comes back as the task's own value, not as the list shows it.
    QVERIFY(tasks[0].task.seats == (std::vector<SeatWish>{{"O", "1F"}, {"M", "1F"}}));
    // The trip comes back whole.
    const TripTask& tripBack = tasks[1].task;
    QCOMPARE(tripBack.trainCodes, (std::vector<std::string>{"G1", "G5"}));
    QCOMPARE(
        tripBack.travelDates,
        (std::vector<std::string>{UiTravelDateText(),
                                  UiTravelDate().addDays(2).toString("yyyy-MM-dd").toStdString()}));
    QCOMPARE(tripBack.passengers.size(), std::size_t{2});
    QCOMPARE(tripBack.passengers[0].name, std::string("王建国"));
    QCOMPARE(tripBack.passengers[1].name, std::string("陈思雨"));
    QCOMPARE(tripBack.passengers[1].idNo, std::string("440304200309150820"));
    QVERIFY(tripBack.passengers[1].ticketType == TicketType::kChild);
    QVERIFY(tripBack.priority == PriorityRule::kSeatClassFirst);
    QVERIFY(TakeMessages().empty());
}

void WindowRestartTest::damagedFileIsMovedAsideWithAMessage() {
    const QString file = QString::fromStdString(StateFilePath());
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    {
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("{\"format\": 1, \"tasks\": [[\"G1\"");
    }
    auto program = OpenWindow(*sim_);
    const std::vector<std::string> messages = TakeMessages();
    QCOMPARE(messages.size(), std::size_t{1});
    QVERIFY2(messages[0].find("已损坏") != std::string::npos, messages[0].c_str());
    QVERIFY(QFile::exists(file + QStringLiteral(".damaged")));
    QCOMPARE(Control<QTreeWidget>(program->window.get(), "超级列表框2")->topLevelItemCount(), 0);

    // The next change writes a sound file again.
    QTest::mouseClick(Control<QCheckBox>(program->window.get(), "选择框1"), Qt::LeftButton);
    QVERIFY(LoadStateFile(file.toStdString()).message.empty());
    QVERIFY(LoadStateFile(file.toStdString()).state.grabList.proxyOn);
}

void WindowRestartTest::unreadableFileIsToldAndNeverWrittenOver() {
    // The file is a link to what cannot be read as a file (a folder: that fails for root
    // too). A save would put a file of its own in the link's place.
    const QString file = QString::fromStdString(StateFilePath());
    const QString target = configHome_->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QVERIFY(QDir().mkpath(target));
    QVERIFY(QFile::link(target, file));

    auto program = OpenWindow(*sim_);
    MainWindow* window = program->window.get();
    const std::vector<std::string> messages = TakeMessages();
    QCOMPARE(messages.size(), std::size_t{1});
    QVERIFY2(messages[0].find("无法读取") != std::string::npos, messages[0].c_str());
    QVERIFY2(messages[0].find("保持原样") != std::string::npos, messages[0].c_str());
    QCOMPARE(Control<QTreeWidget>(window, "超级列表框2")->topLevelItemCount(), 0);

    // Changes of this run stay in the window.
    QTest::mouseClick(Control<QCheckBox>(window, "选择框1"), Qt::LeftButton);
    QVERIFY(Control<QCheckBox>(window, "选择框1")->isChecked());
    QCOMPARE(QFileInfo(file).symLinkTarget(), target);
    QCOMPARE(QDir(QFileInfo(file).path())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{QStringLiteral("state.json")});
    QVERIFY(QDir(target).isEmpty());
}

void WindowRestartTest::taskOfAPastDayComesBackMarkedAndIsNotGrabbed() {
    const QDate today = QDate::currentDate();
    const std::string yesterday = today.addDays(-1).toString(Qt::ISODate).toStdString();
    const std::string todayText = today.toString(Qt::ISODate).toStdString();
    QVERIFY(SaveStateFile(StateFilePath(), TasksDated({"2020-01-01", todayText, yesterday})));

    auto program = OpenWindow(*sim_);
    auto* list = Control<QTreeWidget>(program->window.get(), "超级列表框2");
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(0)->text(8), QStringLiteral("已过期"));
    QCOMPARE(list->topLevelItem(1)->text(8), QString());
    QCOMPARE(list->topLevelItem(2)->text(8), QStringLiteral("已过期"));
    const std::vector<KeyedTripTask> tasks = GrabPageOf(program->window.get())->TasksToGrab();
    QCOMPARE(tasks.size(), std::size_t{1});
    QCOMPARE(tasks[0].task.travelDates, std::vector<std::string>{todayText});
    // The past tasks stay in the list, and in the file, until the user deletes them.
    QCOMPARE(LoadStateFile(StateFilePath()).state.grabList.tasks.size(), std::size_t{3});
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int code = 0;
    {
        WindowRestartTest test;
        code = QTest::qExec(&test, argc, argv);
    }
    // Workers may still be inside requests to the stopped service; end without waiting.
    std::fflush(nullptr);
    std::quick_exit(code);
}

#include "window_restart_test.moc"
