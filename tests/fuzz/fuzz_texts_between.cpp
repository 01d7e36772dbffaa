// The answer parsers' walk over quoted items. Input: one byte giving after how many items the
// walk is told to stop, then the text. Every item is a trimmed, non-empty text without a
// quote, found in the text after the previous one, and the walk stops when told to.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "service/text_scan.h"
#include "transport/text_view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t stopAfter = data[0] % 16 + 1u;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto all = [&] {
        std::size_t count = 0;
        railgrab::ForEachQuotedItem(text, [&](std::string_view) {
            ++count;
            return true;
        });
        return count;
    }();
    std::size_t visited = 0;
    const char* after = text.data();
    railgrab::ForEachQuotedItem(text, [&](std::string_view item) {
        if (item.empty() || item.find('"') != std::string_view::npos) __builtin_trap();
        if (railgrab::TrimBlanks(item) != item) __builtin_trap();
        if (item.data() < after || item.data() + item.size() > text.data() + text.size()) {
            __builtin_trap();
        }
        after = item.data() + item.size();
        ++visited;
        return visited < stopAfter;
    });
    if (visited != (all < stopAfter ? all : stopAfter)) __builtin_trap();
    return 0;
}
