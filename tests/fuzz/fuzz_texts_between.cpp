// The general extractor with every option. Input: one byte of switches, one of maximum length,
// one of start position, then start mark, end mark, prefix, suffix and text separated by 0x01.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "service/answer_parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint8_t switches = data[0];
    const int maxLength = data[1] % 32;
    const int startPos = static_cast<int>(data[2]) - 16;
    std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
    std::string_view parts[5];
    for (int i = 0; i < 4; ++i) {
        const std::size_t sep = rest.find('\x01');
        if (sep == std::string_view::npos) break;
        parts[i] = rest.substr(0, sep);
        rest.remove_prefix(sep + 1);
    }
    parts[4] = rest;
    std::vector<std::string> items;
    railgrab::TextsBetween(parts[4], parts[0], parts[1], items, switches & 1, maxLength, parts[2],
                           parts[3], switches & 2, switches & 4, startPos);
    return 0;
}
