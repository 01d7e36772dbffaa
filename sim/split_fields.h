#pragma once

#include <string>
#include <vector>

namespace railsim {

// Every field between separators, empty ones and a trailing empty one included, as the
// service reads the forms and tokens it gets back.
inline std::vector<std::string> SplitFields(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == sep) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

}  // namespace railsim
