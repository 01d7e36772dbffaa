#pragma once

#include <string>
#include <string_view>

namespace railgrab {

// Merges the name=value items of `list` into `cookies`: new items replace old items of the
// same name and go first, "=deleted" items go, spaces go, repeats go. Returns the new text.
std::string MergeCookies(std::string& cookies, std::string list);
// The item's text before its first "=", trimmed; an item without "=" is its own name.
std::string CookieName(std::string_view item);

}  // namespace railgrab
