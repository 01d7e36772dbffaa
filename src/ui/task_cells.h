#pragma once

#include <QStringList>
#include <string>

#include "grab/trip_task.h"

namespace railgrab {

// The grab list's texts of a task: the page formats them from the task value, and nothing
// reads a task back from them.

// The item of the ticket type box (组合框2) and of the 乘客类型 column: "学生票(3)".
std::string TicketTypeItem(TicketType type);

// The first eight columns of the task's row (状态 is the engine's): train, the two stations as
// "北京南|VNP", date, passenger as "张三(成人[1])", ticket type, ID as
// "中国居民身份证[1](110...)", and the seat wishes for people.
QStringList TaskCells(const TripTask& task);

}  // namespace railgrab
