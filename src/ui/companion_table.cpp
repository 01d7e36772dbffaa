/*
 * Lists an account's passengers with a tick and a ticket type box each, and reports the ticked
 * ones as list index plus type. The rows are the only storage: ShowAllBut reads the old ticks and
 * types from them before it rebuilds the table, and Ticked reads them again on request. Each row
 * carries its passenger's index, because leaving out the chosen passenger makes row numbers differ
 * from list places. OnItemChanged enforces the limit on ticks made by the user.
 */
#include "ui/companion_table.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <map>

#include "ui/message_box.h"
#include "ui/task_cells.h"

namespace railgrab {
namespace {

// Column 0's item carries the passenger's place in the account's list.
constexpr int kPassengerRole = Qt::UserRole;
constexpr int kTicketTypeColumn = 1;
constexpr int kTicketTypeWidth = 100;

int TicketTypeIndex(TicketType type) {
    for (std::size_t i = 0; i < kTicketTypes.size(); ++i) {
        if (kTicketTypes[i] == type) return static_cast<int>(i);
    }
    // A type missing from kTicketTypes falls back to the first entry, so the box always gets a
    // usable index.
    return 0;
}

}  // namespace

TripPassenger TravellerOf(const PassengerRecord& record) {
    TripPassenger passenger;
    passenger.name = record.passenger_name;
    passenger.typeCode = record.passenger_type;
    passenger.typeName = record.passenger_type_name;
    passenger.ticketType = TicketTypeFromCode(record.passenger_type).value_or(TicketType::kAdult);
    return passenger;
}

CompanionTable::CompanionTable(QWidget* parent) : QTableWidget(0, 2, parent) {
    setObjectName(QStringLiteral("同行乘客表"));
    setHorizontalHeaderLabels({QStringLiteral("同行乘客"), QStringLiteral("票种")});
    verticalHeader()->hide();
    // The ticket type boxes are as wide as their longest item ("残军票(4)"); the passengers
    // take the rest.
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(kTicketTypeColumn, QHeaderView::Fixed);
    setColumnWidth(kTicketTypeColumn, kTicketTypeWidth);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Stops text editing only; ticks still work, as they depend on the item's ItemIsUserCheckable
    // flag.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTableWidget::itemChanged, this, &CompanionTable::OnItemChanged);
}

// Matches old rows to new ones by list index, not by name, so the passengers must keep their order
// between calls. With passengers 0, 1 and 2, changing chosen from 0 to 1 turns rows 1, 2 into rows
// 0, 2: passenger 2 keeps tick and type, while 0 had no row and starts unticked with its own type.
void CompanionTable::ShowAllBut(const std::vector<PassengerRecord>& passengers, int chosen) {
    // What the rows held, by passenger, to give back to those listed again.
    struct Kept {
        bool ticked = false;
        int ticketType = 0;
    };
    // Has to be filled before setRowCount(0), which deletes the items and boxes it is read from.
    std::map<std::size_t, Kept> kept;
    for (int r = 0; r < rowCount(); ++r) {
        const auto* box = qobject_cast<const QComboBox*>(cellWidget(r, kTicketTypeColumn));
        kept[item(r, 0)->data(kPassengerRole).value<std::size_t>()] = {
            item(r, 0)->checkState() == Qt::Checked, box->currentIndex()};
    }
    // Placing items emits itemChanged, which would run OnItemChanged in the middle of the rebuild.
    // Skipping the limit is fine here, as the restored ticks are a subset of those already held.
    const QSignalBlocker quiet(this);
    setRowCount(0);
    for (std::size_t i = 0; i < passengers.size(); ++i) {
        if (static_cast<int>(i) == chosen) continue;
        const TripPassenger passenger = TravellerOf(passengers[i]);
        const auto before = kept.find(i);
        // Not i: with passenger 1 chosen, passenger 2 lands in row 1.
        const int row = rowCount();
        insertRow(row);
        auto* tick = new QTableWidgetItem(QString::fromStdString(PassengerItem(passenger)));
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setData(kPassengerRole, QVariant::fromValue(i));
        const bool ticked = before != kept.end() && before->second.ticked;
        tick->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        setItem(row, 0, tick);
        auto* type = new QComboBox;
        for (const TicketType t : kTicketTypes) {
            type->addItem(QString::fromStdString(TicketTypeItem(t)));
        }
        type->setCurrentIndex(before != kept.end() ? before->second.ticketType
                                                   : TicketTypeIndex(passenger.ticketType));
        setCellWidget(row, kTicketTypeColumn, type);
    }
}

// The box was filled from kTicketTypes in order, so its index leads straight back to the type. The
// passenger index refers to the vector last given to ShowAllBut.
std::vector<CompanionTable::Companion> CompanionTable::Ticked() const {
    std::vector<Companion> ticked;
    for (int r = 0; r < rowCount(); ++r) {
        if (item(r, 0)->checkState() != Qt::Checked) continue;
        const auto* box = qobject_cast<const QComboBox*>(cellWidget(r, kTicketTypeColumn));
        ticked.push_back({item(r, 0)->data(kPassengerRole).value<std::size_t>(),
                          kTicketTypes.at(static_cast<std::size_t>(box->currentIndex()))});
    }
    return ticked;
}

int CompanionTable::TickedCount() const {
    int count = 0;
    for (int r = 0; r < rowCount(); ++r) count += item(r, 0)->checkState() == Qt::Checked;
    return count;
}

// The new tick is already counted when the signal arrives, so the fifth one makes 5 > 4 and is
// taken back. Changes in the other column and removed ticks can't break the limit and return
// early.
void CompanionTable::OnItemChanged(QTableWidgetItem* changed) {
    if (changed->column() != 0 || changed->checkState() != Qt::Checked) return;
    if (TickedCount() <= kMaxCompanions) return;
    // Undone before the message, so the table never holds more than an order takes while
    // the box is open.
    {
        // Unticking emits itemChanged too; the block keeps this handler from being entered again.
        const QSignalBlocker quiet(this);
        changed->setCheckState(Qt::Unchecked);
    }
    ShowMessage(this, "每个订单最多5位乘客");
}

}  // namespace railgrab
