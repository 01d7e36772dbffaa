#include "grab/query_spread.h"

namespace railgrab {

std::chrono::steady_clock::time_point FirstQueryTime(std::chrono::steady_clock::time_point start,
                                                     std::chrono::milliseconds period, int k,
                                                     int n) {
    if (n <= 0) return start;
    const auto late =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(period) * k / n;
    return start + late;
}

std::string QueryDate(const std::vector<std::string>& dates, int k, std::uint64_t query) {
    if (dates.empty()) return {};
    const std::uint64_t place = k < 0 ? 0 : static_cast<std::uint64_t>(k);
    return dates[(place + query) % dates.size()];
}

}  // namespace railgrab
