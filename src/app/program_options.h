#pragma once

#include <string>

namespace railgrab {

// The program's three settings. The defaults point at the bundled simulated service as
// `./run demo` starts it.
struct ProgramOptions {
    std::string serviceBase = "https://127.0.0.1:18443";
    std::string proxySourceBase = "http://127.0.0.1:18080";
    std::string caFile;             // empty: DefaultCaFile()
    bool freshConnections = false;  // a connection per request instead of warm ones
};

// The CA file the simulator writes into its state folder on first start.
std::string DefaultCaFile();

// Reads --service-base, --proxy-source and --ca-file (as "--name value" or "--name=value"),
// and the switch --fresh-connections.
// Returns false and fills `error` on an unknown option or a missing value.
bool ParseProgramOptions(int argc, char** argv, ProgramOptions& options, std::string& error);

}  // namespace railgrab
