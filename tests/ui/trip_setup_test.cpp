// A trip as the person sets it up and sees it: the order setup window's companions,
// alternative trains and dates and the priority rule, and the grab list's one row for the
// whole trip, on the real widgets (offscreen). Nothing here talks to a service.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "grab/grab_engine.h"
#include "route_task.h"
#include "service/service_client.h"
#include "ui/grab_page.h"
#include "ui/order_setup_window.h"
#include "ui/window_grab_host.h"
#include "ui_harness.h"
#include "ui_scenario.h"

using namespace railgrab;
using namespace railgrab::testing;

using Strings = std::vector<std::string>;
// The trip tables keep Strings in QTest columns and QFETCH reads them back through QVariant, which
// needs the type known to Qt's meta-type system. The macro specializes a Qt template, so it has to
// stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Strings)

namespace {

// The account's passengers: one of each type, two more adults, and one the contact list has
// no identity for.
PassengerRecord Record(const char* name, const char* type, const char* typeName) {
    // Only the three fields that the tests read are filled; identity data comes separately,
    // through findIdentity in TripSetup.
    PassengerRecord record;
    record.passenger_name = name;
    record.passenger_type = type;
    record.passenger_type_name = typeName;
    return record;
}

// The order is part of the tests: an index here is the index in 组合框1, the argument of Traveller
// and the last digit of the identity number. Add new people at the end, or the expected tables
// below shift. The first character of 𠮷田 lies outside the Basic Multilingual Plane, so in a
// QString it takes two code units.
const std::vector<PassengerRecord>& Family() {
    static const std::vector<PassengerRecord> family = {
        Record("王建国", "1", "成人"), Record("李秀英", "1", "成人"), Record("王小明", "2", "儿童"),
        Record("王学文", "3", "学生"), Record("刘军", "4", "残军"),   Record("𠮷田", "1", "成人"),
        Record("无证人", "1", "成人")};
    return family;
}

// Gives each passenger a number of their own, so that a mix-up between two people shows. Seventeen
// fixed digits are followed by the index in Family(): 王建国 at 0 gets 110105198503122300, 王学文 at 3
// gets 110105198503122303. The length stays at 18 while the list has at most ten people. A name
// that is not listed gives an empty string.
std::string IdNoOf(const std::string& name) {
    for (std::size_t i = 0; i < Family().size(); ++i) {
        if (Family()[i].passenger_name == name) return "11010519850312230" + std::to_string(i);
    }
    return {};
}

// G5 on 2019-02-01, the grid's other trains G1, G3, G7, and tickets on sale up to
// `lastSaleDate`.
OrderSetupInput TripSetup(const std::string& lastSaleDate = "2019-03-01") {
    // The default last sale date lies four weeks after the travel date, so it does not shorten the
    // list of alternative dates; the sale window test passes nearer ones.
    OrderSetupInput input;
    input.trainCode = "G5";
    input.otherTrainCodes = {"G1", "G3", "G7"};
    input.travelDate = "2019-02-01";
    input.lastSaleDate = lastSaleDate;
    input.fromCell = "北京南|VNP\n09:00";
    input.toCell = "上海虹桥|AOH\n13:28";
    input.passengers = Family();
    // 无证人 stands in the passenger list but gets no identity here, which is how
    // companionWithoutIdentityKeepsTheWindowOpen brings about its refusal. Everyone else gets the
    // same identity type and a number from IdNoOf.
    input.findIdentity = [](const std::string& name) -> std::optional<PassengerIdentity> {
        if (name == "无证人") return std::nullopt;
        return PassengerIdentity{"中国居民身份证", "1", IdNoOf(name)};
    };
    return input;
}

// Keeps the rows' order, so a comparison with the result checks the order as well as the content.
QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int r = 0; r < list->count(); ++r) texts << list->item(r)->text();
    return texts;
}

// Reads column 0, where the name and the tick are; column 1 holds the ticket type box.
QStringList CompanionNames(const QTableWidget* table) {
    QStringList names;
    for (int r = 0; r < table->rowCount(); ++r) names << table->item(r, 0)->text();
    return names;
}

// Gives null when the cell holds no widget or one that is not a combo box. Rows move when the
// picked passenger changes, so look the row up again with RowOf instead of keeping a number.
QComboBox* TicketTypeBox(const QTableWidget* table, int row) {
    return qobject_cast<QComboBox*>(table->cellWidget(row, 1));
}

// The row of the companion shown as `text`; -1 when none is.
int RowOf(const QTableWidget* table, const QString& text) {
    // The text has to match whole, type included, as in 王小明(儿童[2]).
    return static_cast<int>(CompanionNames(table).indexOf(text));
}

// Flips the tick instead of setting it: a second call for the same companion unticks it, and
// aFifthCompanionIsRefused uses that to make room.
void TickCompanion(QTableWidget* table, const QString& text) {
    const int row = RowOf(table, text);
    // By default a failed check returns from this helper only: the failure is recorded, but the
    // calling test goes on with its next line.
    QVERIFY2(row >= 0, qPrintable(text));
    ToggleWithSpace(table, table->model()->index(row, 0));
}

// Ticks in the order given, which lets a test tick backwards and check that the trip still follows
// the list's order. Each text must match exactly one item.
void TickItems(QListWidget* list, const QStringList& texts) {
    for (const QString& text : texts) {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        ToggleWithSpace(list, list->indexFromItem(found.front()));
    }
}

// Picks the passenger at `index` in 组合框1 with adult tickets and second class, as a person
// would, the rest left as it stands.
void PickPassengerAndClass(OrderSetupWindow* window, int index) {
    // The ticket type is chosen along with the passenger. The click below toggles 选择框3, so call
    // this once for each window; a second call would take second class away again.
    PickPassenger(window, index, 0);
    QTest::mouseClick(Control<QCheckBox>(window, "选择框3"), Qt::LeftButton);
}

// The ticket type is passed apart from the passenger's own type, since the two may differ: a child
// can travel on an adult ticket. An index beyond Family() throws from at().
TripPassenger Traveller(std::size_t index, TicketType ticketType) {
    const PassengerRecord& record = Family().at(index);
    return {record.passenger_name,
            record.passenger_type,
            record.passenger_type_name,
            "1",
            "中国居民身份证",
            IdNoOf(record.passenger_name),
            ticketType};
}

// A task on the tests' route with its trip filled in after the first of each list.
TripTask Trip(Strings trains, Strings dates, std::vector<TripPassenger> passengers,
              std::vector<SeatWish> seats, PriorityRule priority) {
    // This must come before the moves below, because it reads the front of each list. The three
    // lists may not be empty, as front() on an empty vector is undefined. The lines after it
    // replace the single train, date and passenger by the whole lists.
    TripTask task = RouteTask(trains.front(), dates.front(), passengers.front(), std::move(seats));
    task.trainCodes = std::move(trains);
    task.travelDates = std::move(dates);
    task.passengers = std::move(passengers);
    task.priority = priority;
    return task;
}

// Counts from today, so the restore tests do not age: 0 is today, -1 yesterday, 3 three days
// ahead. The format is the one that trips keep their dates in.
std::string DayText(int fromToday) {
    return QDate::currentDate()
        .addDays(fromToday)
        .toString(QStringLiteral("yyyy-MM-dd"))
        .toStdString();
}

}  // namespace

// Two groups of tests share this class. One opens an OrderSetupWindow on TripSetup's input, works
// its controls and checks the TripTask that taskConfirmed carries. The other gives ready tasks to
// a GrabPage from NewGrabPage and reads the list's cells, tips and tasks to grab. A slot ending in
// _data fills the table for the slot of the same name, which then runs once for each row.
class TripSetupTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { CaptureMessages(); }
    // Runs before each test and each data row: message texts left by the one before are thrown
    // away, so that a check for an empty list counts only its own.
    void init() { TakeMessages(); }
    // Takes down the page after each test or row while the engine, host and client it was built on
    // are still there. For tests that made no page this does nothing.
    void cleanup() { tabs_.reset(); }

    void companionsAreTheOtherPassengersWithTheirOwnTicketType();
    void aFifthCompanionIsRefused();
    void theTripFollowsThePickedTrainDateAndPassenger_data();
    void theTripFollowsThePickedTrainDateAndPassenger();
    void companionWithoutIdentityKeepsTheWindowOpen();
    void alternativeDatesStayInsideTheSaleWindow_data();
    void alternativeDatesStayInsideTheSaleWindow();
    void grabListShowsATripInOneRow_data();
    void grabListShowsATripInOneRow();
    void keptTripComesBackWithItsDaysAhead_data();
    void keptTripComesBackWithItsDaysAhead();

  private:
    GrabPage* NewGrabPage();

    // The order of these members matters: they are destroyed from the last to the first, so the
    // tabs with the page go before the engine, and the engine before the host and client it was
    // given.
    std::shared_ptr<ServiceClient> client_;
    std::shared_ptr<WindowGrabHost> host_;
    std::shared_ptr<GrabEngine> engine_;
    std::unique_ptr<QTabWidget> tabs_;
};

// Builds a new set of objects from the bottom up, since each takes the ones before it. The page
// belongs under tabs_, where the tests find its list, so the caller does not delete it. Call it
// once for each test or row and let cleanup() take the tabs down; otherwise the old engine would
// be replaced while the old page still stands.
GrabPage* TripSetupTest::NewGrabPage() {
    // Nothing here talks to a service: no worker starts.
    client_ = std::make_shared<ServiceClient>(ServiceSettings{});
    host_ = std::make_shared<WindowGrabHost>();
    engine_ = std::make_shared<GrabEngine>(client_, host_);
    tabs_ = std::make_unique<QTabWidget>();
    // The page gets today's date, the same day that DayText counts from.
    return new GrabPage(*engine_, *host_, *client_, QDate::currentDate(), 0, tabs_.get());
}

void TripSetupTest::companionsAreTheOtherPassengersWithTheirOwnTicketType() {
    auto* window = new OrderSetupWindow(nullptr, TripSetup());
    // Turns null when the window is destroyed. The window has no parent and the test does not
    // delete it, so the wait at the end shows that closing it also frees it.
    QPointer<OrderSetupWindow> alive(window);
    // open() returns at once, unlike exec(), so the test can go on and work the controls.
    window->open();
    auto* passenger = Control<QComboBox>(window, "组合框1");
    auto* table = Control<QTableWidget>(window, "同行乘客表");

    // Before a pick every passenger is listed, as 组合框1 lists them.
    QStringList everyone;
    for (int i = 0; i < passenger->count(); ++i) everyone << passenger->itemText(i);
    QCOMPARE(CompanionNames(table), everyone);
    // Each ticket type box starts at the passenger's own type, with 组合框2's items.
    const QStringList ownTypes = {"成人票(1)", "成人票(1)", "儿童票(2)", "学生票(3)",
                                  "残军票(4)", "成人票(1)", "成人票(1)"};
    for (int r = 0; r < table->rowCount(); ++r) {
        QComboBox* type = TicketTypeBox(table, r);
        QVERIFY(type != nullptr);
        // ownTypes follows Family()'s order: row 2 is 王小明, whose type 2 gives 儿童票(2).
        QCOMPARE(type->currentText(), ownTypes[r]);
        QCOMPARE(type->count(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(type->itemText(i), Control<QComboBox>(window, "组合框2")->itemText(i));
        }
    }

    // A tick and a ticket type stay with their passenger when the pick changes; the picked
    // passenger leaves the table.
    TickCompanion(table, QStringLiteral("王小明(儿童[2])"));
    // Index 0 is 成人票(1), which differs from the child's own type. Had the default been kept, the
    // check after the new pick could not tell a kept choice from a box that was built anew.
    TicketTypeBox(table, RowOf(table, QStringLiteral("王小明(儿童[2])")))->setCurrentIndex(0);
    passenger->setCurrentIndex(1);
    // Seven passengers less the picked one.
    QCOMPARE(table->rowCount(), 6);
    QCOMPARE(RowOf(table, QStringLiteral("李秀英(成人[1])")), -1);
    QCOMPARE(CompanionNames(table).first(), QStringLiteral("王建国(成人[1])"));
    // Looked up again, because 李秀英 has left the table and the rows below her may have moved up.
    const int child = RowOf(table, QStringLiteral("王小明(儿童[2])"));
    QCOMPARE(table->item(child, 0)->checkState(), Qt::Checked);
    QCOMPARE(TicketTypeBox(table, child)->currentText(), QStringLiteral("成人票(1)"));
    QCOMPARE(table->item(RowOf(table, QStringLiteral("王学文(学生[3])")), 0)->checkState(),
             Qt::Unchecked);
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), kPatienceMs);
}

void TripSetupTest::aFifthCompanionIsRefused() {
    auto* window = new OrderSetupWindow(nullptr, TripSetup());
    QPointer<OrderSetupWindow> alive(window);
    // The spy has to be in place before the confirming click, as it records only signals sent
    // after it was made.
    QSignalSpy confirmed(window, &OrderSetupWindow::taskConfirmed);
    window->open();
    auto* table = Control<QTableWidget>(window, "同行乘客表");
    PickPassengerAndClass(window, 0);
    // These four and the picked 王建国 make five, the most that one order takes, so no message may
    // appear yet.
    for (const char* name :
         {"李秀英(成人[1])", "王小明(儿童[2])", "王学文(学生[3])", "刘军(残军[4])"}) {
        TickCompanion(table, QString::fromUtf8(name));
    }
    QVERIFY(TakeMessages().empty());

    // Five companions and the picked passenger would be six: the fifth tick is undone at once.
    TickCompanion(table, QStringLiteral("𠮷田(成人[1])"));
    // TakeMessages also empties the list, so the later checks see only what came after this one.
    QCOMPARE(TakeMessages(), std::vector<std::string>{"每个订单最多5位乘客"});
    QCOMPARE(table->item(RowOf(table, QStringLiteral("𠮷田(成人[1])")), 0)->checkState(),
             Qt::Unchecked);

    // An untick makes room again.
    TickCompanion(table, QStringLiteral("刘军(残军[4])"));
    TickCompanion(table, QStringLiteral("𠮷田(成人[1])"));
    QVERIFY(TakeMessages().empty());
    SaveShot(window, "ui-order-setup-trip");
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮2"), Qt::LeftButton);
    QVERIFY(TakeMessages().empty());
    QCOMPARE(confirmed.count(), 1);
    const TripTask task = confirmed.at(0).at(0).value<TripTask>();
    // The picked passenger and four companions: 刘军 is out, 𠮷田 is in.
    QCOMPARE(task.passengers.size(), std::size_t{5});
    // 𠮷田 comes last because companions follow the table's order, and the others ticked stand above
    // that row.
    QCOMPARE(task.passengers.back().name, std::string("𠮷田"));
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), kPatienceMs);
}

// The columns up to `seat` are what the person does in the window; those from `trainCodes` on are
// what the confirmed task must hold.
void TripSetupTest::theTripFollowsThePickedTrainDateAndPassenger_data() {
    QTest::addColumn<int>("picked");              // in 组合框1
    QTest::addColumn<QStringList>("companions");  // ticked, in any order
    QTest::addColumn<QString>("childAs");         // 王小明's ticket type, when ticked
    QTest::addColumn<QStringList>("trains");      // ticked, in any order
    QTest::addColumn<QStringList>("dates");       // ticked, in any order
    QTest::addColumn<int>("rule");                // 优先规则框's index
    QTest::addColumn<QString>("seat");            // 组合框4
    QTest::addColumn<Strings>("trainCodes");
    QTest::addColumn<Strings>("travelDates");
    QTest::addColumn<Strings>("names");
    QTest::addColumn<QString>("ticketTypes");  // each passenger's, as codes
    QTest::addColumn<int>("priority");         // PriorityRule

    QTest::newRow("alone, as before")
        << 0 << QStringList{} << "" << QStringList{} << QStringList{} << 0 << "不限"
        << Strings{"G5"} << Strings{"2019-02-01"} << Strings{"王建国"} << "1"
        << static_cast<int>(PriorityRule::kTrainFirst);
    // The picked passenger leads the trip whatever their place in the list: 李秀英 at index 1 comes
    // before 王建国 at index 0. The companions were ticked child first, yet follow in table order.
    // The codes 112 therefore read adult, adult, child.
    QTest::newRow("family of three, two trains, two dates")
        << 1 << QStringList{"王小明(儿童[2])", "王建国(成人[1])"} << "" << QStringList{"G1"}
        << QStringList{"2019-02-03"} << 0 << "1F" << Strings{"G5", "G1"}
        << Strings{"2019-02-01", "2019-02-03"} << Strings{"李秀英", "王建国", "王小明"} << "112"
        << static_cast<int>(PriorityRule::kTrainFirst);
    // Alternatives follow in the lists' order, whatever order they were ticked in.
    QTest::newRow("ticked backwards, seat class first")
        << 0 << QStringList{"𠮷田(成人[1])", "王学文(学生[3])"} << "" << QStringList{"G7", "G1"}
        << QStringList{"2019-02-05", "2019-02-02"} << 1 << "不限" << Strings{"G5", "G1", "G7"}
        << Strings{"2019-02-01", "2019-02-02", "2019-02-05"} << Strings{"王建国", "王学文", "𠮷田"}
        << "131" << static_cast<int>(PriorityRule::kSeatClassFirst);
    // Without the change the codes would be 12; the adult ticket chosen for the child makes them
    // 11.
    QTest::newRow("a companion's ticket type changed")
        << 0 << QStringList{"王小明(儿童[2])"} << "成人票(1)" << QStringList{} << QStringList{} << 0
        << "不限" << Strings{"G5"} << Strings{"2019-02-01"} << Strings{"王建国", "王小明"} << "11"
        << static_cast<int>(PriorityRule::kTrainFirst);
}

void TripSetupTest::theTripFollowsThePickedTrainDateAndPassenger() {
    QFETCH(int, picked);
    QFETCH(QStringList, companions);
    QFETCH(QString, childAs);
    QFETCH(QStringList, trains);
    QFETCH(QStringList, dates);
    QFETCH(int, rule);
    QFETCH(QString, seat);
    QFETCH(Strings, trainCodes);
    QFETCH(Strings, travelDates);
    QFETCH(Strings, names);
    QFETCH(QString, ticketTypes);
    QFETCH(int, priority);
    auto* window = new OrderSetupWindow(nullptr, TripSetup());
    QPointer<OrderSetupWindow> alive(window);
    QSignalSpy confirmed(window, &OrderSetupWindow::taskConfirmed);
    window->open();
    auto* otherTrains = Control<QListWidget>(window, "备选车次列表");
    auto* otherDates = Control<QListWidget>(window, "备选日期列表");
    auto* rules = Control<QComboBox>(window, "优先规则框");
    auto* table = Control<QTableWidget>(window, "同行乘客表");
    // The picked train G5 is not among the alternatives.
    QCOMPARE(Texts(otherTrains), (QStringList{"G1", "G3", "G7"}));
    // Tickets are on sale until 2019-03-01 here, yet only the four days after the travel date are
    // offered.
    QCOMPARE(Texts(otherDates),
             (QStringList{"2019-02-02", "2019-02-03", "2019-02-04", "2019-02-05"}));
    QCOMPARE(rules->count(), 2);
    QCOMPARE(rules->itemText(0), QStringLiteral("车次优先"));
    QCOMPARE(rules->itemText(1), QStringLiteral("席别优先"));
    QCOMPARE(rules->currentIndex(), 0);

    PickPassengerAndClass(window, picked);
    // A second seat class gives the task two wishes, so the check at the end can tell which of
    // them takes the seat position and which the berth.
    QTest::mouseClick(Control<QCheckBox>(window, "选择框5"), Qt::LeftButton);  // 硬卧
    Control<QComboBox>(window, "组合框3")->setCurrentText(QStringLiteral("下铺"));
    Control<QComboBox>(window, "组合框4")->setCurrentText(seat);
    // The ticks come after the pick, when the table no longer lists the picked passenger.
    for (const QString& name : companions) TickCompanion(table, name);
    if (!childAs.isEmpty()) {
        // The box is found by the child's row, so a table row that sets `childAs` must have 王小明
        // among its companions.
        TicketTypeBox(table, RowOf(table, QStringLiteral("王小明(儿童[2])")))
            ->setCurrentText(childAs);
    }
    TickItems(otherTrains, trains);
    TickItems(otherDates, dates);
    rules->setCurrentIndex(rule);
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮2"), Qt::LeftButton);
    QVERIFY(TakeMessages().empty());
    // Exactly one signal: the click must neither be refused nor confirm the trip twice.
    QCOMPARE(confirmed.count(), 1);
    const TripTask task = confirmed.at(0).at(0).value<TripTask>();

    QCOMPARE(task.trainCodes, trainCodes);
    QCOMPARE(task.travelDates, travelDates);
    Strings gotNames;
    QString gotTypes;
    for (const TripPassenger& p : task.passengers) {
        gotNames.push_back(p.name);
        gotTypes += QString::fromStdString(TicketTypeCode(p.ticketType));
        // Every passenger's identity comes from the contact list.
        QCOMPARE(p.idNo, IdNoOf(p.name));
        QCOMPARE(p.idTypeName, std::string("中国居民身份证"));
        QCOMPARE(p.idTypeCode, std::string("1"));
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotTypes, ticketTypes);
    QCOMPARE(static_cast<int>(task.priority), priority);
    // The seat position and berth are the picked passenger's: the wishes hold them once, for
    // the classes that have them.
    const std::string position = seat == QStringLiteral("不限") ? "" : seat.toStdString();
    // With 1F chosen the wishes are O with 1F and 3 with the lower berth; with 不限 the position of
    // O is empty. The sleeper wish has no seat position in either case, and second class has no
    // berth.
    QCOMPARE(task.seats, (std::vector<SeatWish>{{"O", position}, {"3", "", Berth::kLower}}));
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), kPatienceMs);
}

void TripSetupTest::companionWithoutIdentityKeepsTheWindowOpen() {
    auto* window = new OrderSetupWindow(nullptr, TripSetup());
    QSignalSpy confirmed(window, &OrderSetupWindow::taskConfirmed);
    window->open();
    PickPassengerAndClass(window, 0);
    // Ticking the companion is allowed; the missing identity matters only when the trip is
    // confirmed.
    TickCompanion(Control<QTableWidget>(window, "同行乘客表"), QStringLiteral("无证人(成人[1])"));
    ExpectSetupRefused(window, confirmed, "乘车人信息不完整,请重新确认！");
}

void TripSetupTest::alternativeDatesStayInsideTheSaleWindow_data() {
    QTest::addColumn<QString>("lastSaleDate");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("all four on sale")
        << "2019-02-05" << QStringList{"2019-02-02", "2019-02-03", "2019-02-04", "2019-02-05"};
    // The last day on sale is itself offered: with 2019-02-03 as the limit, the 2nd and the 3rd
    // remain of the four days.
    QTest::newRow("two on sale") << "2019-02-03" << QStringList{"2019-02-02", "2019-02-03"};
    QTest::newRow("travel date the last on sale") << "2019-02-01" << QStringList{};
    QTest::newRow("sale window unknown") << "" << QStringList{};
}

void TripSetupTest::alternativeDatesStayInsideTheSaleWindow() {
    QFETCH(QString, lastSaleDate);
    QFETCH(QStringList, offered);
    auto* window = new OrderSetupWindow(nullptr, TripSetup(lastSaleDate.toStdString()));
    QPointer<OrderSetupWindow> alive(window);
    window->open();
    auto* dates = Control<QListWidget>(window, "备选日期列表");
    QCOMPARE(Texts(dates), offered);
    for (int r = 0; r < dates->count(); ++r) {
        // Alternatives start unticked, so a trip gets further dates only when the person asks for
        // them.
        QCOMPARE(dates->item(r)->checkState(), Qt::Unchecked);
        QVERIFY(dates->item(r)->flags().testFlag(Qt::ItemIsUserCheckable));
    }
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), kPatienceMs);
}

void TripSetupTest::grabListShowsATripInOneRow_data() {
    QTest::addColumn<TripTask>("task");
    QTest::addColumn<QStringList>("cells");  // the first eight columns
    QTest::addColumn<QString>("tip");
    // The lead passenger of the first two rows, whose identity number ends in 0 for index 0.
    const TripPassenger wang = Traveller(0, TicketType::kAdult);
    // A single date is shown with its year and a lone passenger without a count. The tip has no
    // line for companions or their seats.
    QTest::newRow("one train, one date, one passenger: as before")
        << RouteTask("G1", "2026-12-18", wang, {{"O"}})
        << QStringList{"G1",
                       "北京南|VNP",
                       "上海虹桥|AOH",
                       "2026-12-18",
                       "王建国(成人[1])",
                       "成人票(1)",
                       "中国居民身份证[1](110105198503122300)",
                       "二等座"}
        << "北京南 → 上海虹桥\n车次：G1\n出发日期：2026-12-18\n乘车人：王建国(成人[1]) "
           "成人票(1)\n座位类型：二等座\n优先规则：车次优先";
    // With several dates the cell leaves out the year, while the tip keeps it. 等3人 counts the
    // whole party, the lead included; the ticket type and identity cells show the lead alone. The
    // tip gives the companions' seats as 不限, although the lead asked for 1F.
    QTest::newRow("family of three, two trains, two dates")
        << Trip({"G1", "G3"}, {"2026-12-18", "2026-12-19"},
                {wang, Traveller(1, TicketType::kAdult), Traveller(2, TicketType::kChild)},
                {{"O", "1F"}, {"3", "", Berth::kLower}}, PriorityRule::kSeatClassFirst)
        << QStringList{"G1/G3",
                       "北京南|VNP",
                       "上海虹桥|AOH",
                       "12-18/12-19",
                       "王建国(成人[1])等3人",
                       "成人票(1)",
                       "中国居民身份证[1](110105198503122300)",
                       "二等座(1F靠窗)、硬卧(下铺)"}
        << "北京南 → 上海虹桥\n车次：G1/G3\n出发日期：2026-12-18/2026-12-19\n"
           "乘车人：王建国(成人[1]) 成人票(1)\n同行乘客：李秀英(成人[1]) 成人票(1)\n"
           "同行乘客：王小明(儿童[2]) 儿童票(2)\n座位类型：二等座(1F靠窗)、硬卧(下铺)\n"
           "同行乘客座位：不限\n优先规则：席别优先";
    // The short dates keep the trip's order over the turn of the year, 12-31 before 01-01. The
    // lead is the student at index 3, so the ticket type and the last digit of the identity number
    // are both 3.
    QTest::newRow("two passengers, one train, three dates over the year's end")
        << Trip({"D5"}, {"2026-12-31", "2027-01-01", "2027-01-02"},
                {Traveller(3, TicketType::kStudent), Traveller(5, TicketType::kAdult)}, {{"1"}},
                PriorityRule::kTrainFirst)
        << QStringList{"D5",
                       "北京南|VNP",
                       "上海虹桥|AOH",
                       "12-31/01-01/01-02",
                       "王学文(学生[3])等2人",
                       "学生票(3)",
                       "中国居民身份证[1](110105198503122303)",
                       "硬座"}
        << "北京南 → 上海虹桥\n车次：D5\n出发日期：2026-12-31/2027-01-01/2027-01-02\n"
           "乘车人：王学文(学生[3]) 学生票(3)\n同行乘客：𠮷田(成人[1]) 成人票(1)\n"
           "座位类型：硬座\n同行乘客座位：不限\n优先规则：车次优先";
}

void TripSetupTest::grabListShowsATripInOneRow() {
    QFETCH(TripTask, task);
    QFETCH(QStringList, cells);
    QFETCH(QString, tip);
    GrabPage* page = NewGrabPage();
    page->AppendTask(task);
    auto* list = Control<QTreeWidget>(tabs_.get(), "超级列表框2");
    // One row for the whole trip, however many trains, dates and passengers it has.
    QCOMPARE(list->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = list->topLevelItem(0);
    QStringList shown;
    for (int c = 0; c < 8; ++c) shown << row->text(c);
    QCOMPARE(shown, cells);
    QCOMPARE(row->text(8), QString());  // 状态, as the engine leaves it
    // Every cell of the row tells the whole trip.
    for (int c = 0; c < list->columnCount(); ++c) QCOMPARE(row->toolTip(c), tip);
}

// Each row gives the dates of a kept trip, the status its list row must show and the dates that
// are still to be grabbed.
void TripSetupTest::keptTripComesBackWithItsDaysAhead_data() {
    QTest::addColumn<Strings>("dates");
    QTest::addColumn<QString>("status");
    QTest::addColumn<Strings>("grabbed");  // the dates the engine gets; none: not grabbed
    QTest::newRow("every day ahead")
        << Strings{DayText(1), DayText(3)} << "" << Strings{DayText(1), DayText(3)};
    // Today still counts as a day ahead; only yesterday drops out.
    QTest::newRow("today and a day gone")
        << Strings{DayText(-1), DayText(0)} << "" << Strings{DayText(0)};
    // Each date is judged by itself: the first and the last are gone, and the one between them is
    // still grabbed.
    QTest::newRow("the first day gone")
        << Strings{DayText(-2), DayText(2), DayText(-1)} << "" << Strings{DayText(2)};
    // Only a trip with no day left is marked 已过期.
    QTest::newRow("every day gone") << Strings{DayText(-2), DayText(-1)} << "已过期" << Strings{};
}

void TripSetupTest::keptTripComesBackWithItsDaysAhead() {
    QFETCH(Strings, dates);
    QFETCH(QString, status);
    QFETCH(Strings, grabbed);
    const TripTask kept = Trip({"G1", "G3"}, dates,
                               {Traveller(0, TicketType::kAdult), Traveller(1, TicketType::kAdult)},
                               {{"O"}}, PriorityRule::kTrainFirst);
    GrabPage* page = NewGrabPage();
    page->RestoreTasks({{kept}, false, "20"});
    auto* list = Control<QTreeWidget>(tabs_.get(), "超级列表框2");
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(8), status);
    // The list keeps the trip whole for the next run.
    QCOMPARE(page->SavedTasks().tasks, std::vector<TripTask>{kept});
    const std::vector<KeyedTripTask> toGrab = page->TasksToGrab();
    // A trip with no day left gives no task at all, rather than one with an empty date list.
    if (grabbed.empty()) {
        QVERIFY(toGrab.empty());
        return;
    }
    QCOMPARE(toGrab.size(), std::size_t{1});
    // Only the dates may differ from the kept trip; comparing whole tasks also shows that trains,
    // passengers, seats and rule came through unchanged.
    TripTask expected = kept;
    expected.travelDates = grabbed;
    QVERIFY(toGrab.front().task == expected);
}

// Supplies main() with the application object that widgets need. The moc include has to follow the
// class, because a Q_OBJECT class defined in a .cpp file gets its generated code that way.
QTEST_MAIN(TripSetupTest)
#include "trip_setup_test.moc"
