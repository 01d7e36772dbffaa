#pragma once

#include <string>

namespace railgrab::bench {

// Records one figure ("name: value") for the summary that `./run bench` prints at the end.
// The benchmark programs call it from their own code after measuring side by side.
void RecordFigure(const std::string& name, double value);

}  // namespace railgrab::bench
