#pragma once

#include <QStringList>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace railgrab {

// The program's settings from its command line. The defaults point at the bundled simulated
// service as `./run demo` starts it.
struct ProgramOptions {
    std::string serviceBase = "https://127.0.0.1:18443";
    std::string proxySourceBase = "http://127.0.0.1:18080";
    std::string caFile;             // empty: DefaultCaFile()
    bool freshConnections = false;  // a connection per request instead of warm ones
};

// The CA file the simulator writes into its state folder on first start.
std::string DefaultCaFile();

// The command-line options of railgrab, each writing into `options`; a new option is one
// more row here.
std::vector<CommandLineOption> ProgramOptionTable(ProgramOptions& options);

// Reads the command line (argv[0] first) into `options`, with the CA file defaulted; the
// outcome says whether to run or to end with its texts and exit status.
CommandLineOutcome ParseProgramOptions(const QStringList& arguments, ProgramOptions& options);

}  // namespace railgrab
