/*
 * Lets the user turn a picked train row into a TripTask and hands it over by signal. The
 * constructor creates the boxes in BuildLayout, then fills them from the input, which stays in
 * input_ because the passenger box refers to its passengers by index. Clicks on seat classes build
 * up classCodes_, and picking a passenger fills identity_. The order label and the task both take
 * their seats from SeatWishes, so what is shown is what is sent. OnConfirmClicked runs its checks
 * before ConfirmedTask, which uses the boxes' selections as indexes without asking again.
 */
#include "ui/order_setup_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <iterator>

#include "transport/text.h"
#include "ui/checkable_list.h"
#include "ui/companion_table.h"
#include "ui/message_box.h"
#include "ui/seat_order_text.h"
#include "ui/task_cells.h"

namespace railgrab {
namespace {

// W needs a constructor that takes just a parent. The geometry is relative to that parent, which
// also owns the widget.
template <class W>
W* Put(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

void Caption(QWidget* parent, int x, int y, int w, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(x, y, w, 22);
}

// These texts serve twice: as check box labels and, in OnSeatClassClicked, as the names
// SeatClassCodeNamed looks up. A text unknown there would give a box that ticks but adds no class.
// The length must match seatClasses_, whose size bounds the loop that reads this array.
constexpr std::array<const char*, 8> kSeatClasses = {"商务座", "一等座", "二等座", "软卧",
                                                     "硬卧",   "软座",   "硬座",   "无座"};

// The rules in the order of the rule box, the train first by default.
constexpr std::array<PriorityRule, 2> kPriorityRules = {PriorityRule::kTrainFirst,
                                                        PriorityRule::kSeatClassFirst};

// A trip takes up to five dates: the travel date and the days after it.
constexpr int kFollowingDays = 4;

// The days after `travelDate` that a trip may add, those after `lastSaleDate` left out: not on
// sale yet, the service refuses to answer for them.
std::vector<std::string> FollowingDaysOnSale(const std::string& travelDate,
                                             const std::string& lastSaleDate) {
    const QString format = QStringLiteral("yyyy-MM-dd");
    const QDate travel = QDate::fromString(QString::fromStdString(travelDate), format);
    const QDate lastOnSale = QDate::fromString(QString::fromStdString(lastSaleDate), format);
    std::vector<std::string> days;
    // An empty or malformed text gives an invalid QDate. With either end missing no day can be
    // judged, so none is offered.
    if (!travel.isValid() || !lastOnSale.isValid()) return days;
    // With travel on the 10th and sales up to the 12th, the 11th and 12th are offered, while the
    // 13th and 14th drop out.
    for (int i = 1; i <= kFollowingDays; ++i) {
        const QDate day = travel.addDays(i);
        if (day <= lastOnSale) days.push_back(day.toString(format).toStdString());
    }
    return days;
}

// A station box holds "北京南|VNP", as the query grid shows the station.
TripStation StationOfBox(const QLineEdit* box) {
    const std::string text = box->text().toStdString();
    return {TextLeftOf(text, "|"), TextRightOf(text, "|")};
}

}  // namespace

OrderSetupWindow::OrderSetupWindow(QWidget* parent, OrderSetupInput input)
    : QDialog(parent), input_(std::move(input)) {
    setObjectName(QStringLiteral("OrderSetupWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("设置抢票任务"));
    setFixedSize(741, 366);
    // Must run before the filling below: until then the widget pointers are null.
    BuildLayout();

    // Fill from the picked row: the station cells' first line is the station text.
    trainCode_->setText(QString::fromStdString(input_.trainCode));
    travelDate_->setText(QString::fromStdString(input_.travelDate));
    fromStation_->setText(QString::fromStdString(TextLeftOf(input_.fromCell, "\n")));
    toStation_->setText(QString::fromStdString(TextLeftOf(input_.toCell, "\n")));
    // One item per passenger, in the order of input_.passengers. The box's index is used later as
    // an index into that vector, so sorting or skipping items here would mix up people.
    for (const PassengerRecord& p : input_.passengers) {
        passenger_->addItem(QString::fromStdString(PassengerItem(TravellerOf(p))));
    }
    // A combo box selects its first item by itself. Clearing that makes the user pick, and only a
    // user's pick sends `activated`, which fills the identity boxes.
    passenger_->setCurrentIndex(-1);
    companions_->ShowAllBut(input_.passengers, -1);
    AddCheckableItems(otherTrains_, input_.otherTrainCodes);
    AddCheckableItems(otherDates_, FollowingDaysOnSale(input_.travelDate, input_.lastSaleDate));
}

// Places everything at fixed coordinates, those inside a group box relative to that box, and makes
// the connections last.
void OrderSetupWindow::BuildLayout() {
    // The right column is wide enough for an 18-digit identity number.
    auto* train = Put<QGroupBox>(this, "分组框1", 8, 6, 425, 92);
    train->setTitle(QStringLiteral("当前选择车次信息"));
    Caption(train, 10, 24, 64, "当前车次：");
    trainCode_ = Put<QLineEdit>(train, "编辑框1", 76, 24, 110, 24);
    Caption(train, 204, 24, 64, "出发日期：");
    travelDate_ = Put<QLineEdit>(train, "编辑框2", 272, 24, 142, 24);
    Caption(train, 10, 58, 64, "出发站：");
    fromStation_ = Put<QLineEdit>(train, "编辑框3", 76, 58, 110, 24);
    Caption(train, 204, 58, 64, "到达站：");
    toStation_ = Put<QLineEdit>(train, "编辑框4", 272, 58, 142, 24);

    auto* choice = Put<QGroupBox>(this, "分组框2", 8, 102, 425, 218);
    choice->setTitle(QStringLiteral("选择乘客"));
    Caption(choice, 10, 24, 64, "乘客：");
    passenger_ = Put<QComboBox>(choice, "组合框1", 76, 24, 150, 24);
    Caption(choice, 236, 24, 40, "票种：");
    ticketType_ = Put<QComboBox>(choice, "组合框2", 280, 24, 134, 24);
    ticketType_->addItems(TicketTypeItems());
    // No ticket type is preset; OnConfirmClicked asks for one while the index is still -1.
    ticketType_->setCurrentIndex(-1);
    Caption(choice, 10, 56, 64, "证件类型：");
    idType_ = Put<QLineEdit>(choice, "编辑框5", 76, 56, 130, 24);
    Caption(choice, 212, 56, 64, "证件号码：");
    idNo_ = Put<QLineEdit>(choice, "编辑框6", 280, 56, 134, 24);
    Caption(choice, 10, 88, 64, "座位类型：");
    // Two rows of four: i = 5 gives the name 选择框6, x = 76 + 1 * 80 = 156 and y = 88 + 1 * 26 =
    // 114.
    for (std::size_t i = 0; i < seatClasses_.size(); ++i) {
        const std::string name = "选择框" + std::to_string(i + 1);
        const int x = 76 + static_cast<int>(i % 4) * 80;
        const int y = 88 + static_cast<int>(i / 4) * 26;
        QCheckBox* box = Put<QCheckBox>(choice, name.c_str(), x, y, 78, 24);
        box->setText(QString::fromUtf8(kSeatClasses[i]));
        connect(box, &QCheckBox::clicked, this, [this, box] { OnSeatClassClicked(box); });
        seatClasses_[i] = box;
    }
    // Both boxes start at "不限", so a task asks for a place only when the user picked one.
    Caption(choice, 10, 146, 64, "卧铺席位：");
    berth_ = Put<QComboBox>(choice, "组合框3", 76, 146, 70, 24);
    for (const char* item : {kAnyPlace, "上铺", "中铺", "下铺"}) {
        berth_->addItem(QString::fromUtf8(item));
    }
    Caption(choice, 160, 146, 64, "高铁座位：");
    seatPosition_ = Put<QComboBox>(choice, "组合框4", 226, 146, 60, 24);
    for (const char* item : {kAnyPlace, "1A", "1B", "1C", "1D", "1F"}) {
        seatPosition_->addItem(QString::fromUtf8(item));
    }
    Caption(choice, 292, 146, 100, "仅限一、二等座");
    Caption(choice, 10, 182, 92, "当前抢票顺序：");
    seatOrder_ = Put<QLabel>(choice, "透明标签13", 104, 182, 314, 24);

    // The trip around the picked train, date and passenger, in a column of its own.
    auto* trip = Put<QGroupBox>(this, "分组框3", 441, 6, 292, 314);
    trip->setTitle(QStringLiteral("同行乘客与备选"));
    Caption(trip, 10, 24, 64, "优先规则：");
    priority_ = Put<QComboBox>(trip, "优先规则框", 76, 24, 100, 24);
    // Item i stands for kPriorityRules[i]; ConfirmedTask turns the index back into the rule that
    // way.
    for (const PriorityRule rule : kPriorityRules) {
        priority_->addItem(QString::fromStdString(PriorityRuleName(rule)));
    }
    Caption(trip, 10, 54, 80, "同行乘客：");
    companions_ = new CompanionTable(trip);
    companions_->setGeometry(10, 76, 272, 120);
    Caption(trip, 10, 202, 80, "备选车次：");
    otherTrains_ = Put<QListWidget>(trip, "备选车次列表", 10, 224, 110, 82);
    Caption(trip, 134, 202, 80, "备选日期：");
    otherDates_ = Put<QListWidget>(trip, "备选日期列表", 134, 224, 148, 82);

    auto* confirm = Put<QPushButton>(this, "超级按钮2", 272, 328, 80, 30);
    confirm->setText(QStringLiteral("确认"));
    auto* back = Put<QPushButton>(this, "超级按钮1", 390, 328, 80, 30);
    back->setText(QStringLiteral("返回"));

    // Connected only now because filling a combo box already changes its index: the first berth
    // item would otherwise call ShowSeatOrder before seatPosition_ and seatOrder_ exist.
    connect(passenger_, &QComboBox::activated, this, &OrderSetupWindow::OnPassengerPicked);
    // Unlike `activated`, this signal also follows changes made in code, so the companion table
    // keeps step with the box however its index moves.
    connect(passenger_, &QComboBox::currentIndexChanged, this,
            [this](int index) { companions_->ShowAllBut(input_.passengers, index); });
    connect(berth_, &QComboBox::currentIndexChanged, this, &OrderSetupWindow::ShowSeatOrder);
    connect(seatPosition_, &QComboBox::currentIndexChanged, this, &OrderSetupWindow::ShowSeatOrder);
    connect(confirm, &QPushButton::clicked, this, &OrderSetupWindow::OnConfirmClicked);
    connect(back, &QPushButton::clicked, this, &OrderSetupWindow::close);
}

void OrderSetupWindow::OnPassengerPicked(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= input_.passengers.size()) return;
    // The lookup is optional, and calling an empty std::function would throw. Without it a pick
    // leaves the identity boxes as they are.
    if (!input_.findIdentity) return;
    // A passenger the contact list lacks leaves the boxes, and the identity they show, as
    // they were.
    const std::optional<PassengerIdentity> identity =
        input_.findIdentity(input_.passengers[static_cast<std::size_t>(index)].passenger_name);
    if (!identity) return;
    identity_ = identity;
    // Shows name and code joined, as in "中国居民身份证[1]". ConfirmedTask takes the two parts from
    // identity_ and does not split this text.
    idType_->setText(
        QString::fromStdString(identity_->idTypeName + "[" + identity_->idTypeCode + "]"));
    idNo_->setText(QString::fromStdString(identity_->idNo));
}

void OrderSetupWindow::OnSeatClassClicked(QCheckBox* box) {
    // The label text is the key to the code; a name without a code leaves the order untouched.
    const std::optional<std::string> code = SeatClassCodeNamed(box->text().toStdString());
    if (!code) return;
    // A class ticked again moves to the end of the order.
    std::erase(classCodes_, *code);
    // The erase above ran for ticking and unticking alike, so a code stands in the list at most
    // once, and unticking needs nothing more.
    if (box->isChecked()) classCodes_.push_back(*code);
    ShowSeatOrder();
}

// Worked out afresh from classCodes_ and the two place boxes on each call, so no stored copy can
// fall behind them.
std::vector<SeatWish> OrderSetupWindow::SeatWishes() const {
    return WishesWithChoices(classCodes_, seatPosition_->currentText().toStdString(),
                             berth_->currentText().toStdString());
}

void OrderSetupWindow::ShowSeatOrder() {
    // The label shows the task's seat order as it will be sent, choices included.
    seatOrder_->setText(QString::fromStdString(SeatOrderLabel(SeatWishes())));
}

// All or nothing: one companion without an identity voids the whole list, so a trip never goes out
// a traveller short. Nobody ticked gives an empty list, not nullopt, so travelling alone passes.
std::optional<std::vector<TripPassenger>> OrderSetupWindow::Companions() const {
    std::vector<TripPassenger> companions;
    for (const CompanionTable::Companion& ticked : companions_->Ticked()) {
        // `ticked.passenger` is an index into input_.passengers; at() throws on one out of range
        // instead of reading past the end.
        const PassengerRecord& record = input_.passengers.at(ticked.passenger);
        const std::optional<PassengerIdentity> identity =
            input_.findIdentity ? input_.findIdentity(record.passenger_name) : std::nullopt;
        if (!identity) return std::nullopt;
        TripPassenger passenger = TravellerOf(record);
        passenger.idTypeName = identity->idTypeName;
        passenger.idTypeCode = identity->idTypeCode;
        passenger.idNo = identity->idNo;
        passenger.ticketType = ticked.ticketType;
        companions.push_back(std::move(passenger));
    }
    return companions;
}

// Call only after the checks in OnConfirmClicked. With no passenger or ticket type picked the
// index is -1, which the cast turns into a huge number, and at() would throw.
TripTask OrderSetupWindow::ConfirmedTask(std::vector<TripPassenger> companions) const {
    TripTask task;
    task.from = StationOfBox(fromStation_);
    task.to = StationOfBox(toStation_);
    // The picked date goes first and the ticked ones follow: the 10th picked and the 12th ticked
    // give {10th, 12th}. The trains below are put together the same way.
    task.travelDates = {travelDate_->text().toStdString()};
    std::ranges::copy(CheckedItems(otherDates_), std::back_inserter(task.travelDates));
    task.trainCodes = {trainCode_->text().toStdString()};
    std::ranges::copy(CheckedItems(otherTrains_), std::back_inserter(task.trainCodes));
    TripPassenger passenger =
        TravellerOf(input_.passengers.at(static_cast<std::size_t>(passenger_->currentIndex())));
    // Type name and code come from the looked-up identity, the number from its box. Without an
    // identity, name and code stay as TravellerOf set them.
    if (identity_) {
        passenger.idTypeName = identity_->idTypeName;
        passenger.idTypeCode = identity_->idTypeCode;
    }
    passenger.idNo = idNo_->text().toStdString();
    // Ties the box to kTicketTypes by position: TicketTypeItems must list its entries in that
    // array's order.
    passenger.ticketType = kTicketTypes.at(static_cast<std::size_t>(ticketType_->currentIndex()));
    // The picked passenger must stay first, ahead of the companions, since the chosen berth or
    // seat position is meant for that passenger.
    task.passengers = {passenger};
    std::ranges::move(companions, std::back_inserter(task.passengers));
    task.seats = SeatWishes();
    // A student ticket is queried and ordered for the student purpose: the picked passenger's
    // ticket decides, as for a passenger alone.
    task.purpose = passenger.ticketType == TicketType::kStudent ? TicketPurpose::kStudent
                                                                : TicketPurpose::kAdult;
    task.priority = kPriorityRules.at(static_cast<std::size_t>(priority_->currentIndex()));
    return task;
}

// Each failed check shows its message and returns with the window still open and the entries kept,
// so the user can correct them and confirm again.
void OrderSetupWindow::OnConfirmClicked() {
    if (trainCode_->text().isEmpty() || travelDate_->text().isEmpty() ||
        fromStation_->text().isEmpty() || toStation_->text().isEmpty()) {
        ShowMessage(this, "列车信息不完整,请重新确认！");
        return;
    }
    if (passenger_->currentText().isEmpty() || idType_->text().isEmpty() ||
        idNo_->text().isEmpty()) {
        ShowMessage(this, "乘车人信息不完整,请重新确认！");
        return;
    }
    if (ticketType_->currentIndex() < 0) {
        ShowMessage(this, "请选择车票类型！");
        return;
    }
    if (classCodes_.empty()) {
        ShowMessage(this, "请选择座位类型！");
        return;
    }
    // Comes after the check for an empty list, so there is at least one class to hold the chosen
    // place against.
    if (ChoiceFitsNoClass(classCodes_, seatPosition_->currentText().toStdString(),
                          berth_->currentText().toStdString())) {
        ShowMessage(this, "所选座位与席别不符");
        return;
    }
    // The companions' identities are looked up last, once all the cheaper checks have passed.
    std::optional<std::vector<TripPassenger>> companions = Companions();
    if (!companions) {
        ShowMessage(this, "乘车人信息不完整,请重新确认！");
        return;
    }
    // Emitted before close, which deletes the window. The companions are moved out of the
    // optional, which must not be read again.
    emit taskConfirmed(ConfirmedTask(std::move(*companions)));
    close();
}

}  // namespace railgrab
