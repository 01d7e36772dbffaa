#pragma once

// Allocation-free pieces of the answer parsers: they work on views into the decoded answer,
// because the grab query parses a whole remaining-ticket answer on every poll of every worker
// but keeps only one entry of it.

#include <cstddef>
#include <string_view>
#include <vector>

namespace railgrab {

// Position of `mark` in `text` at or after `from`; with caseSensitive off, ASCII letters
// compare without case (UTF-8 lead and continuation bytes are never letters, so a match can
// not start inside a character).
std::size_t FindMark(std::string_view text, std::string_view mark, std::size_t from,
                     bool caseSensitive);

// Without ASCII spaces and full-width spaces (U+3000) at either end.
std::string_view TrimBlanks(std::string_view text);

// The text after the first `left` up to the next `right`, or empty.
std::string_view ViewBetween(std::string_view text, std::string_view left, std::string_view right);

// Splits at `separator` the way the whole program splits texts: empty pieces between two
// separators count, a separator at the very end adds no empty piece, an empty text has none.
void SplitView(std::string_view text, char separator, std::vector<std::string_view>& pieces);

// Calls visit(item) for every item TextsBetween(text, "\"", "\"") with default options would
// collect, in order, without copying; stops early when visit returns false.
template <typename Visit>
void ForEachQuotedItem(std::string_view text, Visit&& visit) {
    std::size_t pos = 0;
    while (true) {
        const std::size_t s = text.find('"', pos);
        if (s == std::string_view::npos) return;
        const std::size_t e = text.find('"', s + 1);
        if (e == std::string_view::npos) return;
        const std::string_view item = TrimBlanks(text.substr(s + 1, e - s - 1));
        if (item.empty()) {
            pos = s + 1;
            continue;
        }
        if (!visit(item)) return;
        pos = e;
    }
}

}  // namespace railgrab
