#pragma once

#include <algorithm>
#include <vector>

namespace railgrab::bench {

// The middle of the measured values (the mean of the two middle ones for an even count),
// 0 when nothing was measured.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace railgrab::bench
