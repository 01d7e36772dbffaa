#pragma once

#include <functional>
#include <string>

namespace railgrab {

// An option's `take` that stores its value as it stands.
std::function<bool(const std::string&)> TextInto(std::string& field);

// The user's folder for what programs keep between runs: $XDG_STATE_HOME, or ~/.local/state.
std::string StateHome();

// The simulated service's state folder: railgrab-sim in $XDG_STATE_HOME, or in ~/.local/state.
// The simulator keeps its CA there, and railgrab trusts that CA by default.
std::string SimulatorStateDir();

}  // namespace railgrab
