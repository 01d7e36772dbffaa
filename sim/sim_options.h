#pragma once
// The command line of the railgrab-sim program.

#include <QStringList>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "simulator.h"

namespace railsim {

struct ProgramArgs {
    SimOptions options;        // state folder and ports filled with the program's defaults
    std::string scenarioFile;  // empty: the demo scenario
    int proxies = -1;          // below 0: as many as the scenario says
};

// The program's options, each writing into `args`; ports must be 0 to 65535 and the proxy
// count at least 0.
std::vector<railgrab::CommandLineOption> SimOptionTable(ProgramArgs& args);

// Reads the command line (argv[0] first) into `args`, starting from the defaults.
railgrab::CommandLineOutcome ParseSimArgs(const QStringList& arguments, ProgramArgs& args);

}  // namespace railsim
