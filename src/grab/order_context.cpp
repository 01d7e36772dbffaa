#include "grab/order_context.h"

#include "grab/seat_class_table.h"
#include "transport/text.h"

namespace railgrab {

namespace {

std::string Cell(const std::vector<std::string>& row, GrabColumn column) {
    const auto index = static_cast<std::size_t>(column);
    return index < row.size() ? row[index] : std::string();
}

}  // namespace

OrderContext TaskContextFromRow(const std::vector<std::string>& row) {
    const std::string passenger = Cell(row, kColumnPassenger);
    const std::string identity = Cell(row, kColumnIdentity);
    const std::string from = Cell(row, kColumnFromStation);
    const std::string to = Cell(row, kColumnToStation);

    OrderContext context;
    context.passengerName = TextLeftOf(passenger, "(");
    context.passengerType = TextBetween(passenger, "[", "]");
    context.ticketType = TextBetween(Cell(row, kColumnTicketType), "(", ")");
    context.idTypeCode = TextBetween(identity, "[", "]");
    context.idNo = TextBetween(identity, "(", ")");
    context.fromStationName = TextLeftOf(from, "|");
    context.toStationName = TextLeftOf(to, "|");
    context.fromStationTelecode = TextRightOf(from, "|");
    context.toStationTelecode = TextRightOf(to, "|");
    context.trainCode = Cell(row, kColumnTrainCode);
    context.trainDate = Cell(row, kColumnTravelDate);
    context.seatCodes = SeatCodesFromSeatOrder(Cell(row, kColumnSeatOrder));
    return context;
}

}  // namespace railgrab
