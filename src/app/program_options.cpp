#include "app/program_options.h"

#include <cstdlib>
#include <string_view>

namespace railgrab {

std::string DefaultCaFile() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) {
        return std::string(state) + "/railgrab-sim/ca.pem";
    }
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/railgrab-sim/ca.pem";
}

bool ParseProgramOptions(int argc, char** argv, ProgramOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--fresh-connections") {
            options.freshConnections = true;
            continue;
        }
        std::string value;
        std::string_view name = arg;
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = std::string(arg.substr(eq + 1));
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            error = "选项 " + std::string(arg) + " 缺少取值";
            return false;
        }
        if (name == "--service-base") {
            options.serviceBase = value;
        } else if (name == "--proxy-source") {
            options.proxySourceBase = value;
        } else if (name == "--ca-file") {
            options.caFile = value;
        } else {
            error = "未知选项：" + std::string(name);
            return false;
        }
    }
    if (options.caFile.empty()) options.caFile = DefaultCaFile();
    return true;
}

}  // namespace railgrab
