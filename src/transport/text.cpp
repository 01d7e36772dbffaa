#include "transport/text.h"

#include "transport/charset.h"
#include "transport/text_view.h"

namespace railgrab {
namespace {

// The search resumes behind each hit, so a quote already written is never scanned again: `id=#引号`
// becomes `id="`.
std::string ReplaceQuoteWord(std::string_view mark) {
    static constexpr std::string_view kWord = "#引号";
    std::string out;
    out.reserve(mark.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = mark.find(kWord, pos);
        if (hit == std::string_view::npos) break;
        out.append(mark.substr(pos, hit - pos));
        out.push_back('"');
        pos = hit + kWord.size();
    }
    out.append(mark.substr(pos));
    return out;
}

}  // namespace

void MakeLocalText(std::string& text) {
    // Every grab query's answer passes here: an answer that is valid UTF-8 throughout, as the
    // service's are, is left where it is, and an invalid byte is overwritten in place, one "?"
    // for one byte.
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    const std::string_view bytes = text;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = Utf8SequenceLength(bytes, i);
        if (len == 0) text[i++] = '?';
        i += len;
    }
}

std::string Utf8ToLocal(std::string_view bytes) {
    std::string text(bytes.substr(0, bytes.find('\0')));
    MakeLocalText(text);
    return text;
}

std::string UrlEncode(std::string_view text, bool keepUnreserved, bool utf8) {
    if (text.empty()) return {};
    const std::string bytes = utf8 ? std::string(text) : Utf8ToGbk(text);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // A plain char may be negative, and shifting it would index outside kHex. As unsigned,
        // 0xE5 splits into 14 and 5 and gives "%E5".
        const auto b = static_cast<unsigned char>(ch);
        const bool unreserved = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
                                (b >= 'a' && b <= 'z') || b == '-' || b == '.';
        if (keepUnreserved && unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
    return out;
}

std::string TextBetween(std::string_view text, std::string_view left, std::string_view right,
                        std::size_t startPos, bool caseInsensitive) {
    // The replaced marks are temporaries that live until this statement ends; the found view
    // points into `text`, not into them.
    return std::string(FindBetween(text, ReplaceQuoteWord(left), ReplaceQuoteWord(right), startPos,
                                   !caseInsensitive)
                           .value_or(std::string_view()));
}

std::string TextLeftOf(std::string_view text, std::string_view mark) {
    const std::size_t at = text.find(mark);
    if (at == std::string_view::npos) return {};
    return std::string(text.substr(0, at));
}

std::string TextRightOf(std::string_view text, std::string_view mark) {
    const std::size_t at = text.rfind(mark);
    if (at == std::string_view::npos) return {};
    return std::string(text.substr(at + mark.size()));
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> views;
    SplitView(text, separator, views);
    return {views.begin(), views.end()};
}

std::string JoinTexts(std::span<const std::string> pieces, std::string_view separator) {
    std::string joined;
    for (const std::string& piece : pieces) {
        // Comparing addresses rather than contents marks the first piece, so empty pieces keep
        // their separators: "a", "", "b" with "," give "a,,b". An empty last piece does not
        // survive a round trip: "a," splits to "a" alone.
        if (&piece != pieces.data()) joined += separator;
        joined += piece;
    }
    return joined;
}

std::string TrimText(std::string_view text) {
    return std::string(TrimBlanks(text));
}

}  // namespace railgrab
