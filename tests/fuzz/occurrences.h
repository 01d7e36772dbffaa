#pragma once
// How often `part` stands in `text`, overlapping occurrences included: a count the fuzz targets
// check the parsers against without using them.
#include <cstddef>
#include <string_view>

inline std::size_t Occurrences(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}
