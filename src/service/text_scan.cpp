#include "service/text_scan.h"

namespace railgrab {
namespace {

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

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
    if (caseSensitive || !HasAsciiLetter(mark)) return text.find(mark, from);
    if (mark.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = from; i + mark.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < mark.size() && FoldAscii(text[i + k]) == FoldAscii(mark[k])) ++k;
        if (k == mark.size()) return i;
    }
    return std::string_view::npos;
}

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

std::string_view ViewBetween(std::string_view text, std::string_view left, std::string_view right) {
    const std::size_t l = text.find(left);
    if (l == std::string_view::npos) return {};
    const std::size_t start = l + left.size();
    const std::size_t r = text.find(right, start);
    if (r == std::string_view::npos) return {};
    return text.substr(start, r - start);
}

void SplitView(std::string_view text, char separator, std::vector<std::string_view>& pieces) {
    pieces.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t sep = text.find(separator, start);
        if (sep == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return;
        }
        pieces.push_back(text.substr(start, sep - start));
        start = sep + 1;
    }
}

}  // namespace railgrab
