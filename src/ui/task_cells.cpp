#include "ui/task_cells.h"

#include <QDate>

#include "ui/seat_order_text.h"

namespace railgrab {
namespace {

std::string StationCell(const TripStation& station) {
    return station.name + "|" + station.telecode;
}

std::string Joined(const std::vector<std::string>& items, const std::string& between) {
    std::string joined;
    for (const std::string& item : items) {
        if (!joined.empty()) joined += between;
        joined += item;
    }
    return joined;
}

// A date of a trip of several, without its year: "12-18". A text that is no date stays as
// it is.
std::string DayOfTrip(const std::string& date) {
    const QDate day = QDate::fromString(QString::fromStdString(date), QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? day.toString(QStringLiteral("MM-dd")).toStdString() : date;
}

std::string DatesCell(const std::vector<std::string>& dates) {
    if (dates.size() <= 1) return FirstOf(dates);
    std::vector<std::string> days;
    for (const std::string& date : dates) days.push_back(DayOfTrip(date));
    return Joined(days, "/");
}

std::string PassengersCell(const std::vector<TripPassenger>& passengers) {
    if (passengers.empty()) return PassengerItem({});
    const std::string first = PassengerItem(passengers.front());
    if (passengers.size() == 1) return first;
    return first + "等" + std::to_string(passengers.size()) + "人";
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
        Joined(task.trainCodes, "/"),
        StationCell(task.from),
        StationCell(task.to),
        DatesCell(task.travelDates),
        PassengersCell(task.passengers),
        TicketTypeItem(passenger.ticketType),
        passenger.idTypeName + "[" + passenger.idTypeCode + "](" + passenger.idNo + ")",
        ReadableSeatOrder(task.seats),
    };
    QStringList columns;
    for (const std::string& cell : cells) columns << QString::fromStdString(cell);
    return columns;
}

QString TaskToolTip(const TripTask& task) {
    std::vector<std::string> lines = {
        task.from.name + " → " + task.to.name,
        "车次：" + Joined(task.trainCodes, "/"),
        "出发日期：" + Joined(task.travelDates, "/"),
    };
    for (std::size_t i = 0; i < task.passengers.size(); ++i) {
        const TripPassenger& passenger = task.passengers[i];
        lines.push_back((i == 0 ? "乘车人：" : "同行乘客：") + PassengerItem(passenger) + " " +
                        TicketTypeItem(passenger.ticketType));
    }
    lines.push_back("座位类型：" + ReadableSeatOrder(task.seats));
    // The seat position and berth are asked for the first passenger only.
    if (task.passengers.size() > 1) lines.push_back(std::string("同行乘客座位：") + kAnyPlace);
    lines.push_back("优先规则：" + PriorityRuleName(task.priority));
    return QString::fromStdString(Joined(lines, "\n"));
}

}  // namespace railgrab
