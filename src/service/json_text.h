#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace railgrab {

// The text of a JSON string whose opening quote stands just before `rest`: everything up to
// the first quote that is not escaped, with its escapes decoded (\" \\ \/ \b \f \n \r \t and
// \uXXXX, surrogate pairs included). A \u escape of NUL or of a lone surrogate becomes "?",
// and an unknown escape stands for its own character. Nothing when the closing quote is
// missing.
std::optional<std::string> JsonTextFrom(std::string_view rest);

// JsonTextFrom right after the first `key` (which ends with the opening quote); empty when
// the key or the closing quote is missing.
std::string JsonTextAfter(std::string_view text, std::string_view key);

// One past the closing brace of the JSON object that opens at `open` (braces inside quoted
// texts do not count), or npos when the object is cut short.
std::size_t JsonObjectEnd(std::string_view text, std::size_t open);

}  // namespace railgrab
