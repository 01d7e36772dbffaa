#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "service/order_record.h"

namespace railgrab {

// The ten cells of the order list row.
std::vector<std::string> OrderRowCells(const OrderRecord& order);

// The headers and widths of the ten columns, the same in both order lists.
const std::vector<std::pair<std::string, int>>& OrderListColumns();

// The service writes its times in China time (UTC+8) whatever the machine's zone:
// "yyyy-MM-dd HH:mm:ss" read as that instant; nothing for an unreadable text.
std::optional<std::chrono::system_clock::time_point> ReadChinaTime(const std::string& text);

// Whole seconds from `now` until `deadline` (an unreadable deadline lies far in the past).
long long SecondsLeft(const std::string& deadline, std::chrono::system_clock::time_point now);

// "29分5秒": minutes and seconds without leading zeros and without hours.
std::string CountdownText(long long secondsLeft);

}  // namespace railgrab
