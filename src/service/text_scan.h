#pragma once

// The answer parsers' walk over quoted items, allocation-free like the text operations it
// builds on.

#include <string_view>

#include "transport/text_view.h"

namespace railgrab {

// Calls visit(item) for every text between two double quotes, trimmed, in order and without
// copying; stops early when visit returns false. A quote that ends an item also opens the next
// one, so the "," between two quoted entries is an item of its own; an empty item is skipped.
template <typename Visit>
void ForEachQuotedItem(std::string_view text, Visit&& visit) {
    std::size_t pos = 0;
    while (true) {
        const std::size_t s = text.find('"', pos);
        if (s == std::string_view::npos) return;
        const std::size_t e = text.find('"', s + 1);
        if (e == std::string_view::npos) return;
        const std::string_view item = TrimBlanks(text.substr(s + 1, e - s - 1));
        if (item.empty()) {
            pos = s + 1;
            continue;
        }
        if (!visit(item)) return;
        pos = e;
    }
}

}  // namespace railgrab
