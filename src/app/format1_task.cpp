/*
 * Turns one row of text cells into a TripTask by cutting each cell at its marks.
 * TaskFromFormat1Cells takes the cells by position and passes the two station cells to StationOf
 * and the seat order to SeatWishesOf. No error is reported: what cannot be read becomes empty
 * text, an adult ticket or a dropped seat wish.
 */
#include "app/format1_task.h"

#include <optional>

#include "transport/text.h"
#include "ui/seat_order_text.h"

namespace railgrab {
namespace {

TripStation StationOf(const std::string& cell) {
    return {TextLeftOf(cell, "|"), TextRightOf(cell, "|")};
}

// "二等座|1F,硬卧|下铺,硬座| ,": class name, "|", the choice or one space, ",".
std::vector<SeatWish> SeatWishesOf(const std::string& seatOrder) {
    std::vector<SeatWish> seats;
    for (const std::string& entry : SplitText(seatOrder, ",")) {
        // The seat order ends in a comma, so splitting it can leave an empty entry.
        if (entry.empty()) continue;
        const std::vector<std::string> parts = SplitText(entry, "|");
        const std::optional<std::string> code = SeatClassCodeNamed(parts.empty() ? "" : parts[0]);
        if (!code) continue;
        SeatWish wish{*code, {}, {}};
        const std::string choice = parts.size() > 1 ? TrimText(parts[1]) : std::string();
        wish.berth = BerthFromName(choice);
        // A choice fills either the berth or the seat position; the lone space of "硬座| " has been
        // trimmed to empty text.
        if (!wish.berth) wish.seatPosition = choice;
        seats.push_back(std::move(wish));
    }
    return seats;
}

}  // namespace

TripTask TaskFromFormat1Cells(const std::vector<std::string>& cells) {
    const auto cell = [&cells](std::size_t i) { return i < cells.size() ? cells[i] : ""; };
    const std::string passengerCell = cell(4);
    const std::string identityCell = cell(6);

    TripPassenger passenger;
    passenger.name = TextLeftOf(passengerCell, "(");
    passenger.typeName = TextBetween(passengerCell, "(", "[");
    passenger.typeCode = TextBetween(passengerCell, "[", "]");
    passenger.idTypeName = TextLeftOf(identityCell, "[");
    passenger.idTypeCode = TextBetween(identityCell, "[", "]");
    passenger.idNo = TextBetween(identityCell, "(", ")");
    // "成人票(1)" yields the code "1".
    passenger.ticketType =
        TicketTypeFromCode(TextBetween(cell(5), "(", ")")).value_or(TicketType::kAdult);

    TripTask task;
    task.trainCodes = {cell(0)};
    task.from = StationOf(cell(1));
    task.to = StationOf(cell(2));
    task.travelDates = {cell(3)};
    task.passengers = {passenger};
    task.seats = SeatWishesOf(cell(7));
    // Taken after the fallback above, so an unreadable ticket type gives the adult purpose too.
    task.purpose = passenger.ticketType == TicketType::kStudent ? TicketPurpose::kStudent
                                                                : TicketPurpose::kAdult;
    return task;
}

}  // namespace railgrab
