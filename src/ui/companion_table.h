#pragma once

#include <QTableWidget>
#include <cstddef>
#include <vector>

#include "grab/trip_task.h"
#include "service/records.h"

namespace railgrab {

// An account's passenger as a trip holds it, without the identity (the contact list has
// that): name, passenger type and, as its ticket type, the one of the same number (成人 gives
// 成人票, 学生 学生票); adult for a type of no ticket.
TripPassenger TravellerOf(const PassengerRecord& record);

// The order setup window's 同行乘客表: the account's passengers other than the chosen one, each
// with a tick (column 0, the passenger as 组合框1 shows them) and a ticket type box (column 1,
// starting at the passenger's own type). An order takes at most kMaxCompanions besides the
// chosen passenger: a tick beyond them is undone at once, with a message.
class CompanionTable final : public QTableWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CompanionTable)

  public:
    static constexpr int kMaxCompanions = 4;

    explicit CompanionTable(QWidget* parent);

    // One row per passenger of `passengers` but the one at `chosen` (none: -1). A passenger
    // listed before keeps its tick and ticket type.
    void ShowAllBut(const std::vector<PassengerRecord>& passengers, int chosen);

    // A ticked passenger: its place in the passengers shown, and the ticket type picked.
    struct Companion {
        std::size_t passenger = 0;
        TicketType ticketType = TicketType::kAdult;
    };
    // The ticked rows, top to bottom.
    std::vector<Companion> Ticked() const;

  private:
    void OnItemChanged(QTableWidgetItem* item);
    int TickedCount() const;
};

}  // namespace railgrab
