#pragma once

#include <functional>
#include <string>

namespace railgrab {

// Where the grab page's log lines go besides its box (the program's daily log files): called
// on the window thread with each line as the box shows it, identity numbers masked, without
// the box's time, ending in CR LF. It must not keep the window thread waiting (a file append
// is fine). Empty: nowhere.
using LogLineKeeper = std::function<void(const std::string& line)>;

}  // namespace railgrab
