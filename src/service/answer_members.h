#pragma once

// What a JSON answer of the service says through one of its members, read with a JSON
// reader. The answer is read up to where it stops being JSON, so that an answer cut short, or
// followed by other text, still says what it said before that point, a text cut short what
// was read of it. Members count at any depth, each by its whole name.

#include <string_view>

namespace railgrab {

// Whether some member named `name` exists, whatever it holds.
bool HasMember(std::string_view answer, std::string_view name);
// Whether some member named `name` holds the literal `value` (true or false, not a text).
bool MemberIs(std::string_view answer, std::string_view name, bool value);
// Whether some member named `name` holds a text that begins with `start`.
bool MemberTextStartsWith(std::string_view answer, std::string_view name, std::string_view start);

}  // namespace railgrab
