/*
 * Searches, cuts, trims and splits without copying characters: results are views into the caller's
 * text and hold only as long as it does. FindMark does the searching for FindBetween, which
 * ViewBetween wraps; SplitView searches exactly, by itself.
 */
#include "transport/text_view.h"

namespace railgrab {
namespace {

bool HasAsciiLetter(std::string_view text) {
    for (const char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    }
    return false;
}

constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";

}  // namespace

std::size_t FindMark(std::string_view text, std::string_view mark, std::size_t from,
                     bool caseSensitive) {
    if (from > text.size()) return std::string_view::npos;
    // Without letters in the mark, folding case changes nothing, so the plain search gives the
    // same result. An empty mark also ends here.
    if (caseSensitive || !HasAsciiLetter(mark)) return text.find(mark, from);
    if (mark.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = from; i + mark.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < mark.size() && AsciiLower(text[i + k]) == AsciiLower(mark[k])) ++k;
        if (k == mark.size()) return i;
    }
    return std::string_view::npos;
}

std::optional<std::string_view> FindBetween(std::string_view text, std::string_view left,
                                            std::string_view right, std::size_t from,
                                            bool caseSensitive) {
    const std::size_t l = FindMark(text, left, from, caseSensitive);
    if (l == std::string_view::npos) return std::nullopt;
    // The right mark is sought behind the left one, so both may be the same: with two quotes as
    // marks, `"ab"` gives `ab`.
    const std::size_t start = l + left.size();
    const std::size_t r = FindMark(text, right, start, caseSensitive);
    if (r == std::string_view::npos) return std::nullopt;
    return text.substr(start, r - start);
}

std::string_view ViewBetween(std::string_view text, std::string_view left, std::string_view right) {
    return FindBetween(text, left, right).value_or(std::string_view());
}

// Each pass removes one blank of either kind, so mixed runs go too. A text of blanks alone is
// emptied by the first loop, and the second stops at once.
std::string_view TrimBlanks(std::string_view text) {
    while (true) {
        if (text.starts_with(' ')) {
            text.remove_prefix(1);
        } else if (text.starts_with(kFullWidthSpace)) {
            text.remove_prefix(kFullWidthSpace.size());
        } else {
            break;
        }
    }
    while (true) {
        if (text.ends_with(' ')) {
            text.remove_suffix(1);
        } else if (text.ends_with(kFullWidthSpace)) {
            text.remove_suffix(kFullWidthSpace.size());
        } else {
            break;
        }
    }
    return text;
}

void SplitView(std::string_view text, std::string_view separator,
               std::vector<std::string_view>& pieces) {
    pieces.clear();
    // An empty separator would be found at `start` each time without moving it, and the loop below
    // would never end.
    if (separator.empty()) {
        if (!text.empty()) pieces.push_back(text);
        return;
    }
    std::size_t start = 0;
    // For "a,,b," the pieces are "a", "" and "b"; then start is 5, the text's size, and no empty
    // last piece is added.
    while (start < text.size()) {
        const std::size_t sep = text.find(separator, start);
        if (sep == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return;
        }
        pieces.push_back(text.substr(start, sep - start));
        start = sep + separator.size();
    }
}

}  // namespace railgrab
