// Both programs' command lines: what each argument list runs with, or the message and exit
// status it ends with.
#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <vector>

#include "app/program_options.h"
#include "railgrab_version.h"
#include "sim_options.h"

namespace railgrab {
namespace {

// Feeds tables of argument lists to two command line parsers and compares what comes back. An
// argument list is turned into a QStringList; the parser fills an options object and returns an
// outcome holding a run flag, an exit status and texts for output and error. When a row is meant
// to run, its options are compared; otherwise its error text is searched for the program's own
// prefix and the row's message. XDG_STATE_HOME is set before parsing, because the default paths in
// the tables lie under /state. Help and version are tested outside the tables, since they do not
// run and yet end with status 0.
QStringList Arguments(const std::vector<const char*>& args) {
    // Stands in for argv[0], so a row without arguments still gives a list of one entry, which
    // must not be reported as a stray argument.
    QStringList list{QStringLiteral("program")};
    for (const char* arg : args) list << QString::fromUtf8(arg);
    return list;
}

// Rows that end with an error leave the option columns empty or false, and the test does not read
// them.
struct ProgramCase {
    const char* name;
    std::vector<const char*> args;
    int exitCode;  // 0 with `run`, or the status it ends with
    bool run;
    std::string serviceBase;  // checked when it runs
    std::string proxySource;
    std::string caFile;
    bool freshConnections;
    std::string errorContains;  // checked when it does not run with exit status 2
};

// Taken from a default-constructed ProgramOptions, so the rows follow a changed default. Must stay
// above the table, which copies these strings during static initialization, in the order of
// definition.
const std::string kService = ProgramOptions{}.serviceBase;
const std::string kProvider = ProgramOptions{}.proxySourceBase;

// The default CA path is spelled out in the rows, because this table is built before a test sets
// XDG_STATE_HOME.
const std::vector<ProgramCase> kProgramCases = {
    {"no arguments", {}, 0, true, kService, kProvider, "/state/railgrab-sim/ca.pem", false, ""},
    {"all three, spaced",
     {"--service-base", "https://a:1", "--proxy-source", "http://b:2", "--ca-file", "/c.pem"},
     0,
     true,
     "https://a:1",
     "http://b:2",
     "/c.pem",
     false,
     ""},
    {"with equals signs",
     {"--service-base=https://a:1", "--proxy-source=http://b:2", "--ca-file=/c.pem"},
     0,
     true,
     "https://a:1",
     "http://b:2",
     "/c.pem",
     false,
     ""},
    {"the last of a repeated option",
     {"--ca-file", "/one.pem", "--ca-file", "/two.pem"},
     0,
     true,
     kService,
     kProvider,
     "/two.pem",
     false,
     ""},
    {"a fresh connection per request",
     {"--fresh-connections"},
     0,
     true,
     kService,
     kProvider,
     "/state/railgrab-sim/ca.pem",
     true,
     ""},
    {"unknown option", {"--proxy", "x"}, 2, false, "", "", "", false, "未知选项：--proxy"},
    {"unknown short option", {"-x"}, 2, false, "", "", "", false, "未知选项：-x"},
    {"missing value at the end",
     {"--service-base"},
     2,
     false,
     "",
     "",
     "",
     false,
     "选项 --service-base 缺少取值"},
    {"empty value", {"--ca-file="}, 2, false, "", "", "", false, "选项 --ca-file 缺少取值"},
    {"value for a flag",
     {"--fresh-connections=yes"},
     2,
     false,
     "",
     "",
     "",
     false,
     "选项 --fresh-connections 不带取值"},
    {"stray argument", {"https://a:1"}, 2, false, "", "", "", false, "多余的参数：https://a:1"},
};

class ProgramCommandLine : public testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramCommandLine, RunsWithItsOptionsOrEndsWithAChineseMessage) {
    const ProgramCase& c = GetParam();
    // Overwrites a value from the caller's environment, before the options object exists, so the
    // default CA path is /state/railgrab-sim/ca.pem on every machine.
    setenv("XDG_STATE_HOME", "/state", 1);
    ProgramOptions options;
    const CommandLineOutcome outcome = ParseProgramOptions(Arguments(c.args), options);
    EXPECT_EQ(outcome.run, c.run);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    if (c.run) {
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(options.serviceBase, c.serviceBase);
        EXPECT_EQ(options.proxySourceBase, c.proxySource);
        EXPECT_EQ(options.caFile, c.caFile);
        EXPECT_EQ(options.freshConnections, c.freshConnections);
    } else {
        EXPECT_EQ(outcome.output, "");
        // A search, not a comparison, because the same text also carries the hint checked below.
        // For "-x" it looks for "railgrab：未知选项：-x".
        EXPECT_NE(outcome.error.find("railgrab：" + c.errorContains), std::string::npos)
            << outcome.error;
        EXPECT_NE(outcome.error.find("railgrab --help"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramCommandLine, testing::ValuesIn(kProgramCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 // GoogleTest accepts only letters, digits and underscores here,
                                 // and names must stay unique after the change: "all three,
                                 // spaced" becomes "all_three__spaced". The cast is needed because
                                 // isalnum is undefined for negative char values.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// The table's tests are registered under Table/ProgramCommandLine, so this plain TEST does not
// share a suite with their fixture.
TEST(ProgramCommandLine, HelpAndVersionEndAtOnceOnStandardOutput) {
    for (const char* help : {"--help", "-h"}) {
        ProgramOptions options;
        const CommandLineOutcome outcome = ParseProgramOptions(Arguments({help}), options);
        EXPECT_FALSE(outcome.run);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.error, "");
        for (const char* option : {"用法：railgrab", "--service-base <URL>", "--proxy-source <URL>",
                                   "--ca-file <文件>", "--fresh-connections", "--version"}) {
            EXPECT_NE(outcome.output.find(option), std::string::npos) << option;
        }
    }
    for (const char* version : {"--version", "-v"}) {
        ProgramOptions options;
        const CommandLineOutcome outcome = ParseProgramOptions(Arguments({version}), options);
        EXPECT_FALSE(outcome.run);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.output, std::string("railgrab ") + kVersion + "\n");
    }
}

// Has no exit status column, as `run` decides it: 0 when true, 2 when false.
struct SimCase {
    const char* name;
    std::vector<const char*> args;
    bool run;
    int servicePort;
    // -1 is what the parser leaves when --proxies is not given; the user cannot pass it, as the
    // "negative proxy count" row shows.
    int proxies;
    std::string stateDir;
    std::string errorContains;
};

// The port rows pin both sides of the upper limit, 65535 accepted and 65536 refused, and 0 is a
// valid port. "80x" shows that the whole value must be a number.
const std::vector<SimCase> kSimCases = {
    {"defaults", {}, true, 18443, -1, "/state/railgrab-sim", ""},
    {"ports, proxies and state",
     {"--service-port", "0", "--proxies=3", "--state", "/tmp/s"},
     true,
     0,
     3,
     "/tmp/s",
     ""},
    {"highest port", {"--service-port", "65535"}, true, 65535, -1, "/state/railgrab-sim", ""},
    {"port not a number",
     {"--service-port", "abc"},
     false,
     0,
     0,
     "",
     "选项 --service-port 的取值无效：abc"},
    {"port with trailing text",
     {"--control-port=80x"},
     false,
     0,
     0,
     "",
     "选项 --control-port 的取值无效：80x"},
    {"port out of range",
     {"--provider-port", "65536"},
     false,
     0,
     0,
     "",
     "选项 --provider-port 的取值无效：65536"},
    {"negative proxy count", {"--proxies=-1"}, false, 0, 0, "", "选项 --proxies 的取值无效：-1"},
    {"missing scenario file", {"--scenario"}, false, 0, 0, "", "选项 --scenario 缺少取值"},
    {"railgrab's own option", {"--ca-file", "x"}, false, 0, 0, "", "未知选项：--ca-file"},
};

class SimCommandLine : public testing::TestWithParam<SimCase> {};

TEST_P(SimCommandLine, RunsWithItsOptionsOrEndsWithStatusTwo) {
    const SimCase& c = GetParam();
    setenv("XDG_STATE_HOME", "/state", 1);
    railsim::ProgramArgs args;
    const CommandLineOutcome outcome = railsim::ParseSimArgs(Arguments(c.args), args);
    EXPECT_EQ(outcome.run, c.run);
    if (c.run) {
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(args.options.servicePort, c.servicePort);
        // Fixed for all running rows, because none of them passes --provider-port; a row that does
        // needs a column of its own.
        EXPECT_EQ(args.options.providerPort, 18080);
        EXPECT_EQ(args.proxies, c.proxies);
        EXPECT_EQ(args.options.stateDir, c.stateDir);
    } else {
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_NE(outcome.error.find("railgrab-sim：" + c.errorContains), std::string::npos)
            << outcome.error;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SimCommandLine, testing::ValuesIn(kSimCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        // Same naming rule as for the first table: "railgrab's own option" becomes
        // "railgrab_s_own_option".
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

}  // namespace
}  // namespace railgrab
