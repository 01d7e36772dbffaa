#pragma once

#include <string>
#include <utility>
#include <vector>

#include "service/records.h"

namespace railgrab {

// The columns of the finished-order list (超级列表框4): headers and widths.
const std::vector<std::pair<std::string, int>>& FinishedOrderColumns();

// The cells of one ticket's row, in the order of FinishedOrderColumns.
std::vector<std::string> FinishedOrderCells(const FinishedOrderRecord& order);

}  // namespace railgrab
