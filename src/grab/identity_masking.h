#pragma once

#include <string>
#include <string_view>

namespace railgrab {

// `text` with every passenger identity number masked to its last four characters, each other
// character replaced by '*' (the text keeps its length). Masked are
// - resident identity numbers: 18 characters (17 digits and a check digit or X/x) or 15 digits,
//   with no digit right before or after them (so inside Chinese text, after a comma or an
//   escape such as %2C); an 18-character one ending in X also has no letter right after it;
// - whatever a grab-list identity cell holds in its parentheses, "护照[B](E12345678)", when it
//   is 5 to 32 ASCII letters and digits: the passport and permit numbers of the other documents.
// Longer or shorter runs of digits (times, dates, 13-digit timestamps, order numbers such as
// E123456789, train numbers such as 24000000G10I) stay as they are. A masked text comes back
// unchanged.
std::string MaskIdentityNumbers(std::string_view text);

}  // namespace railgrab
