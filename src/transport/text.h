#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace railgrab {

// Texts are UTF-8 in std::string. Positions and lengths count bytes.

// Validates UTF-8: an invalid byte becomes "?", and the text ends at the first NUL byte.
// Every valid character is kept, also one that code page 936 could not hold (internal texts
// are UTF-8, so nothing needs to become "?"). Invalid: bytes that start no sequence, cut-off
// sequences, overlong forms, surrogates and values above U+10FFFF, one "?" per byte.
std::string Utf8ToLocal(std::string_view bytes);
// The same on a text in place.
void MakeLocalText(std::string& text);

// Percent-encodes every byte except, when keepUnreserved, "-", ".", digits and ASCII letters.
// With utf8 on the UTF-8 bytes are encoded, otherwise the GBK bytes of the text.
std::string UrlEncode(std::string_view text, bool keepUnreserved = true, bool utf8 = true);

// The text after `left` up to the next `right`; "#引号" in a mark stands for a double quote.
// `startPos` is a 0-based byte offset where the search for `left` begins (0: the beginning);
// `caseInsensitive` folds ASCII letters only.
std::string TextBetween(std::string_view text, std::string_view left, std::string_view right,
                        std::size_t startPos = 0, bool caseInsensitive = false);
// The text before the first `mark`; empty when the mark is missing.
std::string TextLeftOf(std::string_view text, std::string_view mark);
// The text after the last `mark`; empty when the mark is missing. A mark at the very end of
// the text counts: the result is then the empty text.
std::string TextRightOf(std::string_view text, std::string_view mark);

// Pieces between separators: an empty text gives none, an empty piece between two adjacent
// separators counts, a separator at the very end gives no empty last piece.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);
// The pieces one after another with `separator` between each two: the other way of SplitText.
std::string JoinTexts(std::span<const std::string> pieces, std::string_view separator);
// Removes ASCII spaces and full-width spaces (U+3000) at both ends, nothing else.
std::string TrimText(std::string_view text);

}  // namespace railgrab
