#pragma once

// The one implementation of the small text operations, allocation-free on views: the answer
// parsers use them directly (the grab query parses a whole remaining-ticket answer on every
// poll of every worker but keeps one entry of it), the std::string forms of text.h build on
// them. Positions and lengths count bytes.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace railgrab {

// ASCII letters to lower case; every other byte (UTF-8 lead and continuation bytes included)
// as it is.
constexpr char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Position of `mark` in `text` at or after `from`, or npos (also when `from` is past the end);
// an empty mark is found at `from`. With caseSensitive off, ASCII letters compare without case
// (UTF-8 lead and continuation bytes are never letters, so a match cannot start inside a
// character).
std::size_t FindMark(std::string_view text, std::string_view mark, std::size_t from = 0,
                     bool caseSensitive = true);

// The text after the first `left` at or after `from` up to the next `right`; nothing when
// either is missing.
std::optional<std::string_view> FindBetween(std::string_view text, std::string_view left,
                                            std::string_view right, std::size_t from = 0,
                                            bool caseSensitive = true);
// The same, empty when either mark is missing.
std::string_view ViewBetween(std::string_view text, std::string_view left, std::string_view right);

// Without ASCII spaces and full-width spaces (U+3000) at either end.
std::string_view TrimBlanks(std::string_view text);

// Splits at `separator` the way the whole program splits texts: empty pieces between two
// separators count, a separator at the very end adds no empty piece, an empty text has none;
// an empty separator leaves the text whole.
void SplitView(std::string_view text, std::string_view separator,
               std::vector<std::string_view>& pieces);

}  // namespace railgrab
