#pragma once

#include <string>
#include <vector>

class QListWidget;

namespace railgrab {

// List boxes of ticks, such as the order setup window's alternative trains and dates.

// Appends one unticked item per value (a train code, a date), showing it, in order.
void AddCheckableItems(QListWidget* list, const std::vector<std::string>& values);
// The values of the ticked items, top to bottom.
std::vector<std::string> CheckedItems(const QListWidget* list);

}  // namespace railgrab
