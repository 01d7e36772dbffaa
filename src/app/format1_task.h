#pragma once

#include <string>
#include <vector>

#include "grab/trip_task.h"

namespace railgrab {

// Kept state files of format 1 hold each task as the grab list's first eight cells:
// "G1", "北京南|VNP", "上海虹桥|AOH", "2030-01-02", "张三(成人[1])", "成人票(1)",
// "中国居民身份证[1](110...)" and the seat order "二等座|1F,硬卧|下铺,硬座| ,". This is the one
// place that takes such cells apart.

// The task of one format 1 row (exactly eight cells, checked by the caller). The ticket
// purpose follows the ticket type, as it did; a ticket type without its digit reads as an adult
// ticket; seat classes the order setup window does not offer are left out, and a choice that
// is no berth is kept as a seat position (so a choice its class lacks is shown, and never sent,
// as before).
TripTask TaskFromFormat1Cells(const std::vector<std::string>& cells);

}  // namespace railgrab
