#include "grab/identity_masking.h"

namespace railgrab {
namespace {

constexpr std::size_t kKeptCharacters = 4;
constexpr std::size_t kResidentLength = 18;
constexpr std::size_t kOldResidentLength = 15;
constexpr std::size_t kShortestCellNumber = 5;
constexpr std::size_t kLongestCellNumber = 32;
constexpr std::string_view kCellOpening = "](";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetterOrDigit(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void MaskRun(std::string& text, std::size_t start, std::size_t length) {
    text.replace(start, length - kKeptCharacters, length - kKeptCharacters, '*');
}

// How many characters from `start` (the first of a run of digits that ends at `end`) make a
// resident identity number; 0 when they make none.
std::size_t ResidentNumberLength(const std::string& text, std::size_t start, std::size_t end) {
    const std::size_t digits = end - start;
    if (digits == kResidentLength || digits == kOldResidentLength) return digits;
    const bool checkX = digits == kResidentLength - 1 && end < text.size() &&
                        (text[end] == 'X' || text[end] == 'x');
    const bool endsThere = end + 1 >= text.size() || !IsLetterOrDigit(text[end + 1]);
    return checkX && endsThere ? kResidentLength : 0;
}

void MaskResidentNumbers(std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (!IsDigit(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && IsDigit(text[end])) ++end;
        if (const std::size_t length = ResidentNumberLength(text, at, end); length > 0) {
            MaskRun(text, at, length);
        }
        at = end;
    }
}

// The identity cell's "[code](number)": any document's number, whatever its shape.
void MaskCellNumbers(std::string& text) {
    for (std::size_t open = text.find(kCellOpening); open != std::string::npos;
         open = text.find(kCellOpening, open + kCellOpening.size())) {
        const std::size_t start = open + kCellOpening.size();
        const std::size_t close = text.find(')', start);
        if (close == std::string::npos) return;
        const std::size_t length = close - start;
        if (length < kShortestCellNumber || length > kLongestCellNumber) continue;
        bool number = true;
        for (std::size_t i = start; i < close && number; ++i) number = IsLetterOrDigit(text[i]);
        if (number) MaskRun(text, start, length);
    }
}

}  // namespace

std::string MaskIdentityNumbers(std::string_view text) {
    std::string masked(text);
    MaskResidentNumbers(masked);
    MaskCellNumbers(masked);
    return masked;
}

}  // namespace railgrab
