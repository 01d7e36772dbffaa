#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulator.h"

namespace railgrab::bench {

// A worker's cycle as the service sees it: the median gap in ms between two grab queries from
// one source.
double CycleMs(const std::vector<railsim::Event>& events);

// The earliest arrival of a request to `path` at or after `sinceUs`, or -1. The log is in the
// order answers were ready, so the earliest arrival need not come first in it.
std::int64_t FirstAfter(const std::vector<railsim::Event>& events, const std::string& path,
                        std::int64_t sinceUs);

}  // namespace railgrab::bench
