#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace railgrab::bench {

// The number on a line of this process's /proc status ("VmRSS:", "Threads:", ...), 0 when the
// line is missing.
inline double ProcessStatusNumber(std::string_view key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size()));
    }
    return 0;
}

// The resident set now and the highest it has been, in MB; the threads running now.
inline double RssMb() {
    return ProcessStatusNumber("VmRSS:") / 1024.0;
}
inline double PeakRssMb() {
    return ProcessStatusNumber("VmHWM:") / 1024.0;
}
inline int ThreadCount() {
    return static_cast<int>(ProcessStatusNumber("Threads:"));
}

}  // namespace railgrab::bench
