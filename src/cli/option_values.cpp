#include "cli/option_values.h"

#include <cstdlib>

namespace railgrab {

std::function<bool(const std::string&)> TextInto(std::string& field) {
    return [&field](const std::string& value) {
        field = value;
        return true;
    };
}

std::string StateHome() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) return state;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state";
}

std::string SimulatorStateDir() {
    return StateHome() + "/railgrab-sim";
}

}  // namespace railgrab
