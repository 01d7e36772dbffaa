// The demo's family trip, walked through the real window against the demo's own timetable and
// account: 王建国 with 李秀英 and the child 王𠮷 (a name outside GBK), on G1 or G3, on the
// travel date or the day after. Both trains start sold out; G3's three second-class seats come
// back first, and the trip buys them for all three passengers in one order.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <set>
#include <string>

#include "ui/order_setup_window.h"
#include "ui_harness.h"
#include "ui_scenario.h"

using namespace railgrab;
using namespace railgrab::testing;

namespace {

// The demo's scenario with the window tests' account name, password and captcha tiles, no
// queue wait, and the seats coming back seconds into the grab instead of 40 and 60.
railsim::Scenario FamilyScenario() {
    railsim::Scenario s = railsim::Scenario::Demo();
    s.accounts.front().userName = kUiUser;
    s.accounts.front().password = kUiPassword;
    s.captchaRightTiles = {2, 6};
    s.queueSeconds = 0;
    for (railsim::SeatRelease& release : s.releases) {
        release.afterSeconds = release.trainCode == "G3" ? 2 : 30;
    }
    return s;
}

int GridRowOf(const QTableWidget* grid, const QString& code) {
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (grid->item(row, 0) && grid->item(row, 0)->text() == code) return row;
    }
    qFatal("%s is not in the grid", qPrintable(code));
}

void TickCompanion(QTableWidget* table, const QString& text) {
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == text) {
            ToggleWithSpace(table, table->model()->index(row, 0));
            return;
        }
    }
    qFatal("%s is not a companion", qPrintable(text));
}

void TickItem(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    if (found.size() != 1) qFatal("%s is not listed once", qPrintable(text));
    ToggleWithSpace(list, list->indexFromItem(found.front()));
}

}  // namespace

class FamilyTripTest : public QObject {
    Q_OBJECT

  private slots:
    void theFamilyGetsOneOrderOnTheTrainWhoseSeatsCameBack();
};

void FamilyTripTest::theFamilyGetsOneOrderOnTheTrainWhoseSeatsCameBack() {
    const QTemporaryDir stateDir;
    const auto sim = StartUiSimulator(stateDir, FamilyScenario());
    const std::string firstDate = UiTravelDateText();
    const std::string secondDate =
        UiTravelDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    for (const char* code : {"G1", "G3"}) {
        for (const std::string& date : {firstDate, secondDate}) {
            QCOMPARE(sim->Seats(code, date, "二等座"), 0);
        }
    }
    const auto program = StartedProgram(*sim);
    MainWindow* window = program->window.get();
    LogInThroughWindow(*program, 5);
    QueryThroughWindow(window, "北京南|VNP", "上海虹桥|AOH");

    // G1 as the person's first choice, G3 and the day after as alternatives.
    auto* grid = Control<QTableWidget>(window, "高级表格1");
    OrderSetupWindow* setup = OpenOrderSetupThroughWindow(window, GridRowOf(grid, "G1"));
    PickPassenger(setup, 0, 0);
    QCOMPARE(Control<QComboBox>(setup, "组合框1")->currentText(),
             QStringLiteral("王建国(成人[1])"));
    QTest::mouseClick(Control<QCheckBox>(setup, "选择框3"), Qt::LeftButton);  // 二等座
    auto* companions = Control<QTableWidget>(setup, "同行乘客表");
    TickCompanion(companions, QStringLiteral("李秀英(成人[1])"));
    TickCompanion(companions, QStringLiteral("王𠮷(儿童[2])"));
    TickItem(Control<QListWidget>(setup, "备选车次列表"), QStringLiteral("G3"));
    TickItem(Control<QListWidget>(setup, "备选日期列表"), QString::fromStdString(secondDate));
    QVERIFY(TakeMessages().empty());
    SaveShot(setup, "ui-order-setup-family");
    ConfirmOrderSetup(window, setup);

    auto* list = Control<QTreeWidget>(window, "超级列表框2");
    QCOMPARE(list->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = list->topLevelItem(0);
    QCOMPARE(row->text(0), QStringLiteral("G1/G3"));
    QVERIFY(row->text(4).startsWith(QStringLiteral("王建国(成人[1])等3人")));

    auto* log = Control<QPlainTextEdit>(window, "编辑框5");
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮5"), Qt::LeftButton);
    const QRegularExpression bought(
        QStringLiteral("购票成功!日期：(\\S+),车次：(\\S+),购票人：王建国、李秀英、王𠮷"));
    QRegularExpressionMatch match;
    QTRY_VERIFY_WITH_TIMEOUT((match = bought.match(log->toPlainText())).hasMatch(), kPatienceMs);
    // Seats came back on G3 on both dates at once: either date is the trip's.
    const std::string date = match.captured(1).toStdString();
    QVERIFY2(date == firstDate || date == secondDate, qPrintable(match.captured(1)));
    QCOMPARE(match.captured(2), QStringLiteral("G3"));
    QTRY_COMPARE_WITH_TIMEOUT(row->text(8), QStringLiteral("购票成功"), kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(program->engine->RunningWorkers(), 0, kPatienceMs);

    // One order, all three tickets on it, the child's as a child's; bought once.
    const nlohmann::json orders = sim->Orders();
    QCOMPARE(orders.size(), std::size_t{1});
    QCOMPARE(orders[0].at("train").get<std::string>(), std::string("G3"));
    QCOMPARE(orders[0].at("date").get<std::string>(), date);
    std::set<std::pair<std::string, std::string>> tickets;
    for (const nlohmann::json& ticket : orders[0].at("tickets")) {
        tickets.emplace(ticket.at("passenger"), ticket.at("ticketType"));
    }
    QCOMPARE(tickets, (std::set<std::pair<std::string, std::string>>{
                          {"王建国", "1"}, {"李秀英", "1"}, {"王𠮷", "2"}}));
    QCOMPARE(sim->Seats("G3", date, "二等座"), 0);

    // The purchase brings the unpaid order up: one row per ticket, each passenger's own.
    auto* unpaid = Control<QTreeWidget>(window, "超级列表框3");
    QTRY_COMPARE_WITH_TIMEOUT(unpaid->topLevelItemCount(), 3, kPatienceMs);
    const QStringList passengers{QStringLiteral("王建国"), QStringLiteral("李秀英"),
                                 QStringLiteral("王𠮷")};
    QStringList seats;
    for (int i = 0; i < 3; ++i) {
        const QTreeWidgetItem* ticket = unpaid->topLevelItem(i);
        QCOMPARE(ticket->text(0), unpaid->topLevelItem(0)->text(0));  // one order
        QCOMPARE(ticket->text(2), QStringLiteral("G3"));
        QCOMPARE(ticket->text(5), passengers[i]);
        QCOMPARE(ticket->text(7), QStringLiteral("3"));
        seats << ticket->text(6);
    }
    QVERIFY2(seats[2].startsWith(QStringLiteral("儿童票(")), qPrintable(seats[2]));
    QCOMPARE(QSet<QString>(seats.begin(), seats.end()).size(), 3);  // three seats
}

QTEST_MAIN(FamilyTripTest)
#include "family_trip_ui_test.moc"
