#pragma once

#include <string>
#include <vector>

namespace railgrab::testing {

// The values of a cookie text ("name=value; name=value"), leaving out values shorter than
// eight characters: those are flags and small numbers that may show up in any text by chance,
// whereas session values are long random strings.
std::vector<std::string> CookieValues(const std::string& cookieText);

}  // namespace railgrab::testing
