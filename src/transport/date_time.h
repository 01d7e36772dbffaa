#pragma once

#include <functional>
#include <optional>
#include <string>

namespace railgrab {

// A calendar date with a time of day, as the date pickers hold it.
struct DateTimeValue {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The current local date and time; tests can replace the source.
DateTimeValue CurrentLocalDateTime();
// Replaces the source of CurrentLocalDateTime (tests); an empty function restores the
// machine's local clock. Safe to call while other threads read the clock.
void SetLocalClockForTesting(std::function<DateTimeValue()> clock);

// Formats by one of 24 pictures (style 0-3 x part 0-5; others fall back to 0) on the 24-hour
// clock. `time` absent: now. Years outside 100-9999 give the empty text.
std::string FormatDateTime(std::optional<DateTimeValue> time, int style, int part);

}  // namespace railgrab
