#include "ui/task_cells.h"

#include "ui/seat_order_text.h"

namespace railgrab {
namespace {

std::string StationCell(const TripStation& station) {
    return station.name + "|" + station.telecode;
}

}  // namespace

std::string TicketTypeItem(TicketType type) {
    const char* name = "";
    switch (type) {
        case TicketType::kAdult:
            name = "成人票";
            break;
        case TicketType::kChild:
            name = "儿童票";
            break;
        case TicketType::kStudent:
            name = "学生票";
            break;
        case TicketType::kDisabledSoldier:
            name = "残军票";
            break;
    }
    return std::string(name) + "(" + TicketTypeCode(type) + ")";
}

QStringList TicketTypeItems() {
    QStringList items;
    for (const TicketType type : kTicketTypes)
        items << QString::fromStdString(TicketTypeItem(type));
    return items;
}

std::string PassengerItem(const TripPassenger& passenger) {
    return passenger.name + "(" + passenger.typeName + "[" + passenger.typeCode + "])";
}

std::string PriorityRuleName(PriorityRule rule) {
    return rule == PriorityRule::kSeatClassFirst ? "席别优先" : "车次优先";
}

QStringList TaskCells(const TripTask& task) {
    const TripPassenger passenger =
        task.passengers.empty() ? TripPassenger{} : task.passengers.front();
    const std::string cells[] = {
        FirstOf(task.trainCodes),
        StationCell(task.from),
        StationCell(task.to),
        FirstOf(task.travelDates),
        PassengerItem(passenger),
        TicketTypeItem(passenger.ticketType),
        passenger.idTypeName + "[" + passenger.idTypeCode + "](" + passenger.idNo + ")",
        ReadableSeatOrder(task.seats),
    };
    QStringList columns;
    for (const std::string& cell : cells) columns << QString::fromStdString(cell);
    return columns;
}

}  // namespace railgrab
