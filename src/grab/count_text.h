#pragma once

#include <string_view>

namespace railgrab {

// An edit-box text read as an integer the way the window's controls read it: optional blanks,
// an optional sign and the leading digits; a text that does not start with a number reads as
// 0. Values beyond the int range are clamped.
int CountFromText(std::string_view text);

}  // namespace railgrab
