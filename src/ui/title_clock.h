#pragma once

#include <string>

#include "transport/date_time.h"

namespace railgrab {

// The window title the clock writes: the version text, eleven blanks, then the date and as
// much of the time as is not zero from the seconds upwards ("10时" at 10:00:00, nothing at
// midnight).
std::string TitleClockText(const DateTimeValue& now);

}  // namespace railgrab
