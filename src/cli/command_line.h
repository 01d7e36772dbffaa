#pragma once

#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace railgrab {

// One option of a program's command line, as "--name value", "--name=value" or, for a flag,
// "--name". A program lists its options as a table of these; --help and --version come with
// every table.
struct CommandLineOption {
    std::string name;         // without the dashes: "ca-file"
    std::string valueName;    // shown in the help ("URL"); empty for a flag, which takes no value
    std::string description;  // one Chinese line for --help
    // Takes the value (empty for a flag); false when the value cannot be used, which makes the
    // whole command line an error. Called once, with the last value when the option repeats.
    std::function<bool(const std::string& value)> take;
};

struct ProgramIdentity {
    std::string name;     // "railgrab"
    std::string summary;  // one Chinese line under the usage line
    std::string version;
};

// What a command line asks for: the program runs (`run`), or it ends at once with `exitCode`,
// after printing `output` to standard output (--help, --version) or `error` to standard
// error. An unknown option, a missing or empty value, a value that `take` refuses and a
// stray argument are errors with exit status 2 and a Chinese message.
struct CommandLineOutcome {
    bool run = false;
    int exitCode = 0;
    std::string output;
    std::string error;
};

// `arguments` starts with the program's own name, as argv does. Needs no application object,
// so a program can answer --help and --version before it opens a window.
CommandLineOutcome ParseCommandLine(const ProgramIdentity& program,
                                    const std::vector<CommandLineOption>& options,
                                    const QStringList& arguments);

// argv as a list, each argument decoded from the system's 8-bit encoding.
QStringList ArgumentList(int argc, char** argv);

// Prints the outcome's texts to standard output and standard error.
void PrintOutcome(const CommandLineOutcome& outcome);

}  // namespace railgrab
