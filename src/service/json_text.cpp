#include "service/json_text.h"

namespace railgrab {
namespace {

// Expects a code point that is no surrogate; DecodeUnicodeEscape sorts those out first. U+67E5
// takes the three-byte branch and becomes E6 9F A5.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The value of the four hex digits at `at`, or nothing.
std::optional<char32_t> HexQuad(std::string_view text, std::size_t at) {
    // Checked up front, so the loop never indexes past the end when the text breaks off inside the
    // escape.
    if (at + 4 > text.size()) return std::nullopt;
    char32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = text[i];
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + static_cast<char32_t>(digit);
    }
    return value;
}

bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Decodes the \u escape whose "u" stands at `at`; returns the position after it. Text that is
// not one (too few hex digits) is kept as it stands.
std::size_t DecodeUnicodeEscape(std::string_view rest, std::size_t at, std::string& out) {
    const std::optional<char32_t> first = HexQuad(rest, at + 1);
    if (!first) {
        // Only the "u" is consumed, so JsonTextFrom copies whatever follows it as ordinary
        // characters.
        out += 'u';
        return at + 1;
    }
    std::size_t next = at + 5;
    char32_t cp = *first;
    if (IsHighSurrogate(cp) && rest.substr(next, 2) == "\\u") {
        const std::optional<char32_t> second = HexQuad(rest, next + 2);
        if (second && IsLowSurrogate(*second)) {
            // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*second - 0xDC00);
            // Skips the second escape only when it completed the pair; otherwise it is left for
            // the next round of JsonTextFrom and decoded on its own.
            next += 6;
        }
    }
    if (cp == 0 || IsHighSurrogate(cp) || IsLowSurrogate(cp)) {
        out += '?';
    } else {
        AppendUtf8(out, cp);
    }
    return next;
}

}  // namespace

std::optional<std::string> JsonTextFrom(std::string_view rest) {
    std::string out;
    std::size_t i = 0;
    while (i < rest.size()) {
        const char c = rest[i];
        if (c == '"') return out;
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        // A backslash as the last character means the text was cut inside an escape, so there is
        // no closing quote either.
        if (i + 1 >= rest.size()) return std::nullopt;
        const char e = rest[i + 1];
        switch (e) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                // The returned position is already past the escape, hence the continue around the
                // two-character step below.
                i = DecodeUnicodeEscape(rest, i + 1, out);
                continue;
            default:  // \" \\ \/ and any other character stand for themselves
                out += e;
                break;
        }
        i += 2;
    }
    return std::nullopt;
}

// A missing key, an unfinished text and a text that is really empty all give the same empty
// result.
std::string JsonTextAfter(std::string_view text, std::string_view key) {
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) return {};
    return JsonTextFrom(text.substr(at + key.size())).value_or(std::string());
}

// `open` must be the position of a "{", so that depth is at least 1 before a closing brace lowers
// it.
std::size_t JsonObjectEnd(std::string_view text, std::size_t open) {
    std::size_t depth = 0;
    bool quoted = false;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\\') {
                // Steps over the escaped character, so that \" does not end the quoted text.
                ++i;
            } else if (c == '"') {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

}  // namespace railgrab
