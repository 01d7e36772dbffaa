#include "transport/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace railgrab {
namespace {

// Length of the valid UTF-8 sequence starting at `i`, or 0 when the byte there does not start
// one (overlong forms, surrogates and values above U+10FFFF are invalid).
std::size_t ValidSequenceLength(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b1 < lo || b1 > hi) return 0;
    for (std::size_t k = 2; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < 0x80 || b > 0xBF) return 0;
    }
    return len;
}

// Finds `needle` in `hay` from `from`, comparing ASCII letters without regard to case.
std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
    auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (from > hay.size()) return std::string_view::npos;
    if (needle.empty()) return from;
    if (needle.size() > hay.size()) return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && lower(hay[i + k]) == lower(needle[k])) ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

std::size_t Find(std::string_view hay, std::string_view needle, std::size_t from, bool noCase) {
    if (noCase) return FindNoCase(hay, needle, from);
    if (from > hay.size()) return std::string_view::npos;
    return hay.find(needle, from);
}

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

// The GBK (code page 936) bytes of a UTF-8 text; characters GBK cannot hold become "?".
std::string Utf8ToGbk(std::string_view utf8) {
    std::string out;
    iconv_t cd = iconv_open("CP936", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(utf8);
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t len = ValidSequenceLength(utf8, i);
        if (len == 0) {
            out.push_back('?');
            ++i;
            continue;
        }
        if (len == 1) {
            out.push_back(utf8[i]);
            ++i;
            continue;
        }
        char inBuf[4];
        for (std::size_t k = 0; k < len; ++k) inBuf[k] = utf8[i + k];
        char outBuf[8];
        char* inPtr = inBuf;
        char* outPtr = outBuf;
        std::size_t inLeft = len, outLeft = sizeof outBuf;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        if (r == static_cast<std::size_t>(-1) || inLeft != 0) {
            out.push_back('?');
        } else {
            out.append(outBuf, static_cast<std::size_t>(outPtr - outBuf));
        }
        i += len;
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string Utf8ToLocal(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] == '\0') break;
        const std::size_t len = ValidSequenceLength(bytes, i);
        if (len == 0) {
            out.push_back('?');
            ++i;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string LocalToUtf8(std::string_view text) { return std::string(text); }

std::string UrlEncode(std::string_view text, bool keepUnreserved, bool utf8) {
    if (text.empty()) return {};
    const std::string bytes = utf8 ? LocalToUtf8(text) : Utf8ToGbk(text);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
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
    const std::string l = ReplaceQuoteWord(left);
    const std::string r = ReplaceQuoteWord(right);
    const std::size_t at = Find(text, l, startPos, caseInsensitive);
    if (at == std::string_view::npos) return {};
    const std::size_t begin = at + l.size();
    const std::size_t end = Find(text, r, begin, caseInsensitive);
    if (end == std::string_view::npos) return {};
    return std::string(text.substr(begin, end - begin));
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
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t hit = text.find(separator, pos);
        if (hit == std::string_view::npos) {
            pieces.emplace_back(text.substr(pos));
            break;
        }
        pieces.emplace_back(text.substr(pos, hit - pos));
        pos = hit + separator.size();
    }
    return pieces;
}

std::string TrimText(std::string_view text) {
    static constexpr std::string_view kWide = "\xE3\x80\x80";
    std::size_t b = 0, e = text.size();
    while (b < e) {
        if (text[b] == ' ') {
            ++b;
        } else if (text.substr(b, 3) == kWide && b + 3 <= e) {
            b += 3;
        } else {
            break;
        }
    }
    while (e > b) {
        if (text[e - 1] == ' ') {
            --e;
        } else if (e >= b + 3 && text.substr(e - 3, 3) == kWide) {
            e -= 3;
        } else {
            break;
        }
    }
    return std::string(text.substr(b, e - b));
}

}  // namespace railgrab
