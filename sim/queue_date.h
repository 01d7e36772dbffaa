#pragma once
// getQueueCount's train_date: the order's travel date as the page's script prints a Date,
// "Fri Feb 01 2019 00:00:00 GMT+0800 (中国标准时间)", sent form-encoded.

#include <string>

namespace railsim {

// "yyyy-MM-dd" named by the weekday, month, day and year that lead `text` (spaces or '+'
// between them, %XX decoded once more); "" when they cannot be read, name no real date or
// the weekday is not that date's.
std::string QueueTrainDate(const std::string& text);

}  // namespace railsim
