#include "transport/pattern_matcher.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <memory>

namespace railgrab {
namespace {

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
using CodePtr = std::unique_ptr<pcre2_code, CodeDeleter>;
using MatchDataPtr = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;
using MatchContextPtr = std::unique_ptr<pcre2_match_context, MatchContextDeleter>;

// Work allowed for finding one match. Lazy groups over an answer that almost fits backtrack
// without bound (the library's default allows ten million steps, seconds of CPU per answer);
// a real answer needs a few thousand steps per match, so this leaves wide room.
constexpr uint32_t kMatchLimit = 200000;

// Length of the character at `pos` for stepping past an empty match: the UTF-8 sequence
// length by its lead byte, or 1 for a byte that starts none.
std::size_t CharLength(std::string_view text, std::size_t pos) {
    const auto b = static_cast<unsigned char>(text[pos]);
    std::size_t len = 1;
    if (b >= 0xC2 && b <= 0xDF)
        len = 2;
    else if (b >= 0xE0 && b <= 0xEF)
        len = 3;
    else if (b >= 0xF0 && b <= 0xF4)
        len = 4;
    if (pos + len > text.size()) return 1;
    for (std::size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(text[pos + k]);
        if (c < 0x80 || c > 0xBF) return 1;
    }
    return len;
}

}  // namespace

bool PatternMatcher::Execute(std::string_view pattern, std::string_view text) {
    matches_.clear();
    limitReached_ = false;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // JavaScript flavour: \uXXXX escapes (ALT_BSUX), "$" only at the very end, "." not matching
    // "\n". MATCH_INVALID_UTF lets a subject with invalid UTF-8 be searched safely.
    const uint32_t options =
        PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_INVALID_UTF;
    CodePtr code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                               options, &errorCode, &errorOffset, nullptr));
    if (!code) return false;
    MatchDataPtr data(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    if (!data) return false;
    MatchContextPtr context(pcre2_match_context_create(nullptr));
    if (!context) return false;
    pcre2_set_match_limit(context.get(), kMatchLimit);
    uint32_t groupCount = 0;
    pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &groupCount);

    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    std::size_t start = 0;
    while (start <= text.size()) {
        const int rc =
            pcre2_match(code.get(), subject, text.size(), start, 0, data.get(), context.get());
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
            rc == PCRE2_ERROR_DEPTHLIMIT) {
            // The rest of the text is not searched; the matches before it stand.
            limitReached_ = true;
            break;
        }
        if (rc < 0) {  // the pattern failed to run
            matches_.clear();
            return false;
        }
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
        Match m;
        m.whole.assign(text.substr(ov[0], ov[1] - ov[0]));
        m.groups.reserve(groupCount);
        for (uint32_t g = 1; g <= groupCount; ++g) {
            const PCRE2_SIZE b = ov[2 * g], e = ov[2 * g + 1];
            if (static_cast<int>(g) < rc && b != PCRE2_UNSET && e != PCRE2_UNSET && e >= b) {
                m.groups.emplace_back(text.substr(b, e - b));
            } else {
                m.groups.emplace_back();
            }
        }
        matches_.push_back(std::move(m));
        const std::size_t end = ov[1];
        if (end > ov[0]) {
            start = end;
        } else {  // empty match: go on one character later, as JavaScript does
            if (end >= text.size()) break;
            start = end + CharLength(text, end);
        }
    }
    return true;
}

int PatternMatcher::MatchCount() const {
    return static_cast<int>(matches_.size());
}

std::string PatternMatcher::MatchText(int i) const {
    if (i < 1 || i > MatchCount()) return {};
    return matches_[static_cast<std::size_t>(i - 1)].whole;
}

std::string PatternMatcher::SubMatchText(int i, int j) const {
    if (i < 1 || i > MatchCount()) return {};
    const auto& groups = matches_[static_cast<std::size_t>(i - 1)].groups;
    if (j < 1 || j > static_cast<int>(groups.size())) return {};
    return groups[static_cast<std::size_t>(j - 1)];
}

}  // namespace railgrab
