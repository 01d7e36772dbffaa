#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <string>

#include "grab/trip_task.h"

namespace railgrab {

// The grab list's texts of a task: the page formats them from the task value, and nothing
// reads a task back from them.

// The ticket types in the order the ticket type boxes list them.
inline constexpr std::array<TicketType, 4> kTicketTypes = {
    TicketType::kAdult, TicketType::kChild, TicketType::kStudent, TicketType::kDisabledSoldier};

// The item of the ticket type box (组合框2) and of the 乘客类型 column: "学生票(3)".
std::string TicketTypeItem(TicketType type);
// The items of a ticket type box, in the order of kTicketTypes.
QStringList TicketTypeItems();

// A passenger as the passenger box (组合框1) and the 乘车人 column show them: "张三(成人[1])".
std::string PassengerItem(const TripPassenger& passenger);

// The priority rule as the rule box (优先规则框) names it: "车次优先", "席别优先".
std::string PriorityRuleName(PriorityRule rule);

// The first eight columns of the task's row (状态 is the engine's): train, the two stations as
// "北京南|VNP", date, passenger as "张三(成人[1])", ticket type, ID as
// "中国居民身份证[1](110...)", and the seat wishes for people. A trip of several trains shows
// them as "G1/G3", of several dates as "12-18/12-19", and of several passengers the first
// with the count of all ("张三(成人[1])等3人"); the ticket type and ID are the first
// passenger's.
QStringList TaskCells(const TripTask& task);

// The whole trip, one line each for the route, the trains, the dates, every passenger with
// the ticket type, the seat wishes and the priority rule: the row's tooltip.
QString TaskToolTip(const TripTask& task);

}  // namespace railgrab
