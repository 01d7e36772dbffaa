/*
 * Defines the program's command-line options and parses them into ProgramOptions, filling in the
 * CA file when none was given.
 */
#include "app/program_options.h"

#include "cli/option_values.h"
#include "railgrab_version.h"

namespace railgrab {

std::string DefaultCaFile() {
    return SimulatorStateDir() + "/ca.pem";
}

// The rows keep references into `options`, so it must outlive the returned table.
std::vector<CommandLineOption> ProgramOptionTable(ProgramOptions& options) {
    return {
        {"service-base", "URL", "购票服务的地址（默认 https://127.0.0.1:18443）",
         TextInto(options.serviceBase)},
        {"proxy-source", "URL", "代理IP列表的来源地址（默认 http://127.0.0.1:18080）",
         TextInto(options.proxySourceBase)},
        {"ca-file", "文件", "除系统证书外另行信任的CA证书文件（默认为模拟服务的CA）",
         TextInto(options.caFile)},
        {"fresh-connections", "", "每个请求使用一个新连接",
         [&options](const std::string&) { return options.freshConnections = true; }},
    };
}

CommandLineOutcome ParseProgramOptions(const QStringList& arguments, ProgramOptions& options) {
    const ProgramIdentity program{"railgrab", "Tiellen 火车票购票程序", kVersion};
    CommandLineOutcome outcome = ParseCommandLine(program, ProgramOptionTable(options), arguments);
    // Must follow the parse, since only then does an empty path mean that no file was named; it
    // runs whatever the outcome.
    if (options.caFile.empty()) options.caFile = DefaultCaFile();
    return outcome;
}

}  // namespace railgrab
