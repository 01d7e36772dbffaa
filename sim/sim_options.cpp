/*
 * Turns the command line into ProgramArgs by way of a table whose entries each carry a setter for
 * one field. ParseSimArgs writes the program's defaults first and parses afterwards, so an option
 * that is not given keeps its default.
 */
#include "sim_options.h"

#include <charconv>

#include "cli/option_values.h"
#include "railgrab_version.h"

namespace railsim {
namespace {

// Takes a whole decimal number from `low` to `high`; anything else is refused.
std::function<bool(const std::string&)> NumberInto(int& field, int low, int high) {
    // The setter holds a reference to `field`, so the ProgramArgs behind a table must outlive it.
    return [&field, low, high](const std::string& value) {
        int number = 0;
        const char* end = value.data() + value.size();
        const auto [at, error] = std::from_chars(value.data(), end, number);
        // The text must be used up: "80x" stops before `end`, and an empty value or one too big
        // for an int sets `error`. For a port, "70000" parses but is above 65535. A refused value
        // leaves `field` as it was.
        if (error != std::errc() || at != end || number < low || number > high) return false;
        field = number;
        return true;
    };
}

}  // namespace

std::vector<railgrab::CommandLineOption> SimOptionTable(ProgramArgs& args) {
    constexpr int kLastPort = 65535;
    return {
        {"state", "目录", "CA、证书和代理配置所在的目录（默认 ~/.local/state/railgrab-sim）",
         railgrab::TextInto(args.options.stateDir)},
        {"service-port", "端口", "购票服务的 HTTPS 端口（默认 18443，0 为任一空闲端口）",
         NumberInto(args.options.servicePort, 0, kLastPort)},
        {"provider-port", "端口", "代理IP列表服务的端口（默认 18080）",
         NumberInto(args.options.providerPort, 0, kLastPort)},
        {"control-port", "端口", "控制接口的端口（默认 18081）",
         NumberInto(args.options.controlPort, 0, kLastPort)},
        {"scenario", "文件", "以 JSON 文件给出的场景（默认为演示场景）",
         railgrab::TextInto(args.scenarioFile)},
        {"proxies", "数量", "启动的 tinyproxy 代理个数（默认按场景）",
         NumberInto(args.proxies, 0, kLastPort)},
    };
}

railgrab::CommandLineOutcome ParseSimArgs(const QStringList& arguments, ProgramArgs& args) {
    args.options.stateDir = railgrab::SimulatorStateDir();
    // Fixed ports replace the 0 of SimOptions, which would take a free port.
    args.options.servicePort = 18443;
    args.options.providerPort = 18080;
    args.options.controlPort = 18081;
    const railgrab::ProgramIdentity program{"railgrab-sim", "railgrab 的模拟购票服务",
                                            railgrab::kVersion};
    return railgrab::ParseCommandLine(program, SimOptionTable(args), arguments);
}

}  // namespace railsim
