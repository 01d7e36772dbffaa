#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace railgrab {

// Length of the valid UTF-8 sequence starting at `i`, or 0 when the byte there does not start
// one (overlong forms, surrogates and values above U+10FFFF are invalid, as are cut-off
// sequences).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// The GBK (code page 936) bytes of a UTF-8 text: a character GBK cannot hold becomes one "?",
// a byte that starts no valid sequence one "?" as well. Without a GBK converter on the
// machine the text stays as it is.
std::string Utf8ToGbk(std::string_view utf8);

// GBK text to UTF-8; a byte sequence that is not GBK (or is cut off) becomes "?", one per
// byte it could not use. Without a GBK converter on the machine: empty.
std::string GbkToUtf8(std::string_view gbk);

}  // namespace railgrab
