#include "simulator_process.h"

#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "link_emulator.h"

namespace railgrab::bench {
namespace {

// The last core the calling thread may use, or -1 when it may use fewer than two.
int LastOfTwoOrMoreCores(cpu_set_t& allowed) {
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return -1;
    int last = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) last = cpu;
    }
    return last;
}

// Keeps the calling process, and every thread it starts later, to the last core it may use;
// with fewer than two cores allowed it stays as it is.
void KeepToOneCore() {
    cpu_set_t allowed;
    const int last = LastOfTwoOrMoreCores(allowed);
    if (last < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(last, &one);
    sched_setaffinity(0, sizeof one, &one);
}

// The child: the scene (and the link) until the parent closes its end of `down`; the three
// addresses go up the `up` pipe, one a line.
[[noreturn]] void RunChild(const testing::GrabSceneOptions& options,
                           std::chrono::milliseconds roundTrip,
                           const SimulatorProcess::EverySecond& everySecond,
                           SimulatorProcess::Cores cores, int up, int down) {
    int code = 0;
    if (cores == SimulatorProcess::Cores::OneOfItsOwn) KeepToOneCore();
    try {
        testing::GrabScene scene(options);  // its own client logs in too: harmless
        std::string serviceBase = scene.Sim().ServiceBase();
        std::optional<railsim::LinkEmulator> link;
        if (roundTrip.count() >= 0) {
            link.emplace("127.0.0.1", std::stoi(serviceBase.substr(serviceBase.rfind(':') + 1)),
                         roundTrip);
            link->Start();
            serviceBase = "https://" + link->Address();
        }
        const std::string text =
            serviceBase + "\n" + scene.Sim().ProviderBase() + "\n" + scene.Sim().CaFile() + "\n";
        if (write(up, text.data(), text.size()) < 0) code = 1;
        close(up);
        // The parent never writes: the pipe turns readable when it closes its end.
        pollfd parent{down, POLLIN, 0};
        char byte;
        while (true) {
            const int ready = poll(&parent, 1, 1000);
            if (ready == 0) {
                if (everySecond) everySecond(scene.Sim());
                continue;
            }
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0 || read(down, &byte, 1) <= 0) break;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "simulator child: %s\n", e.what());
        code = 1;
    }
    std::fflush(nullptr);
    _exit(code);
}

}  // namespace

OffTheSimulatorsCore::OffTheSimulatorsCore(Engine engine) {
    const int last = LastOfTwoOrMoreCores(before_);
    if (last < 0) return;
    cpu_set_t others = before_;
    CPU_CLR(last, &others);
    if (engine == Engine::OnOneCore) {
        int first = 0;
        while (!CPU_ISSET(first, &others)) ++first;
        CPU_ZERO(&others);
        CPU_SET(first, &others);
    }
    restore_ = sched_setaffinity(0, sizeof others, &others) == 0;
}

OffTheSimulatorsCore::~OffTheSimulatorsCore() {
    if (restore_) sched_setaffinity(0, sizeof before_, &before_);
}

SimulatorProcess::SimulatorProcess(const testing::GrabSceneOptions& options,
                                   std::chrono::milliseconds roundTrip, EverySecond everySecond,
                                   Cores cores) {
    int up[2];
    int down[2];
    if (pipe(up) != 0 || pipe(down) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        close(up[0]);
        close(down[1]);
        RunChild(options, roundTrip, everySecond, cores, up[1], down[0]);
    }
    close(up[1]);
    close(down[0]);
    toChild_ = down[1];
    std::string text;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(up[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
        if (std::count(text.begin(), text.end(), '\n') >= 3) break;
    }
    close(up[0]);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    if (lines.size() < 3) throw std::runtime_error("the simulator did not start");
    serviceBase = lines[0];
    providerBase = lines[1];
    caFile = lines[2];
}

SimulatorProcess::~SimulatorProcess() {
    close(toChild_);
    int status = 0;
    waitpid(pid_, &status, 0);
}

}  // namespace railgrab::bench
