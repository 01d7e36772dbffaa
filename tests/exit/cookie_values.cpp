/*
 * Cuts a cookie text at its semicolons and collects the long enough values in their order,
 * duplicates included.
 */
#include "cookie_values.h"

#include <cstddef>

namespace railgrab::testing {

std::vector<std::string> CookieValues(const std::string& cookieText) {
    constexpr std::size_t kShortest = 8;
    std::vector<std::string> values;
    std::size_t start = 0;
    while (start < cookieText.size()) {
        std::size_t end = cookieText.find(';', start);
        if (end == std::string::npos) end = cookieText.size();
        const std::string pair = cookieText.substr(start, end - start);
        // The first equals sign splits the pair, so "a=b=cdefgh" yields "b=cdefgh", just the eight
        // characters needed.
        if (const std::size_t eq = pair.find('='); eq != std::string::npos) {
            std::string value = pair.substr(eq + 1);
            while (!value.empty() && value.back() == ' ') value.pop_back();
            if (value.size() >= kShortest) values.push_back(std::move(value));
        }
        // After the last pair this passes the size and ends the loop.
        start = end + 1;
    }
    return values;
}

}  // namespace railgrab::testing
