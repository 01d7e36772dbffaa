// railgrab-sim stops at once at SIGTERM: its proxies get the signal together and act on it, and
// none of its child processes outlives it.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace railgrab::testing {
namespace {

namespace fs = std::filesystem;

struct ProcessEntry {
    pid_t pid = 0;
    std::string name;
};

// The processes whose parent is `parent`, from /proc.
std::vector<ProcessEntry> ChildrenOf(pid_t parent) {
    std::vector<ProcessEntry> children;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string stat = ReadWholeFile(entry.path() / "stat");
        // pid (comm) state ppid ...; comm may hold spaces, so read from its closing bracket.
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent) {
            children.push_back({static_cast<pid_t>(std::stol(stat.substr(0, open))),
                                stat.substr(open + 1, close - open - 1)});
        }
    }
    return children;
}

// Whether `pid`'s blocked-signal mask holds SIGTERM (the SigBlk line of /proc/PID/status).
bool BlocksSigterm(pid_t pid) {
    std::istringstream status(ReadWholeFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigBlk:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (SIGTERM - 1)) & 1U;
        }
    }
    return false;
}

bool Exists(pid_t pid) {
    return ::kill(pid, 0) == 0;
}

TEST(SimStop, SigtermEndsTheSimulatorAndEveryProxy) {
    std::string dirPattern = (fs::temp_directory_path() / "railsim-stop-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dirPattern.data()), nullptr);
    const fs::path dir = dirPattern;
    constexpr int kProxies = 20;
    ChildProcess sim(
        {RAILGRAB_SIM_PROGRAM, "--state", dir.string(), "--service-port", "0", "--provider-port",
         "0", "--control-port", "0", "--proxies", std::to_string(kProxies)},
        (dir / "sim.out").string());

    // Its ready file is written once every port listens and every proxy runs.
    const auto startBound = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!fs::exists(dir / "ready") && std::chrono::steady_clock::now() < startBound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(fs::exists(dir / "ready")) << ReadWholeFile((dir / "sim.out").string());

    std::vector<pid_t> proxies;
    for (const ProcessEntry& child : ChildrenOf(sim.Pid())) {
        if (child.name != "tinyproxy") continue;
        proxies.push_back(child.pid);
        // A proxy that inherited the simulator's blocked SIGTERM only ends when it is killed.
        EXPECT_FALSE(BlocksSigterm(child.pid)) << "proxy " << child.pid;
    }
    EXPECT_EQ(proxies.size(), static_cast<std::size_t>(kProxies));
    const std::vector<ProcessEntry> children = ChildrenOf(sim.Pid());

    // No wait of its own: SIGTERM at once, and a few seconds' grace before SIGKILL.
    const ChildEnd end = sim.Wait(std::chrono::milliseconds(0), SIGTERM);
    EXPECT_TRUE(end.EndedNormally()) << end.Describe();
    for (const ProcessEntry& child : children) {
        EXPECT_FALSE(Exists(child.pid)) << child.name << " " << child.pid << " outlived it";
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace railgrab::testing
