// railgrab-sim: the simulated ticketing service, its proxy-list provider, the proxies and the
// control port, as one program for `./run demo` and for trying railgrab by hand.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "simulator.h"

#ifdef RAILSIM_HAVE_QT
#include <QGuiApplication>
#endif

namespace {

struct ProgramArgs {
    railsim::SimOptions options;
    std::string scenarioFile;
    int proxies = -1;
};

std::string DefaultStateDir() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) {
        return std::string(state) + "/railgrab-sim";
    }
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/railgrab-sim";
}

void Usage() {
    std::cerr << "usage: railgrab-sim [--state DIR] [--service-port N] [--provider-port N]\n"
                 "                    [--control-port N] [--scenario FILE.json] [--proxies N]\n";
}

bool ParseArgs(int argc, char** argv, ProgramArgs& args) {
    args.options.stateDir = DefaultStateDir();
    args.options.servicePort = 18443;
    args.options.providerPort = 18080;
    args.options.controlPort = 18081;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        if (const auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            return false;
        }
        try {
            if (name == "--state")
                args.options.stateDir = value;
            else if (name == "--service-port")
                args.options.servicePort = std::stoi(value);
            else if (name == "--provider-port")
                args.options.providerPort = std::stoi(value);
            else if (name == "--control-port")
                args.options.controlPort = std::stoi(value);
            else if (name == "--scenario")
                args.scenarioFile = value;
            else if (name == "--proxies")
                args.proxies = std::stoi(value);
            else
                return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

railsim::Scenario LoadScenarioFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    return railsim::Scenario::FromJson(nlohmann::json::parse(in));
}

void PrintBanner(const railsim::Simulator& sim, const railsim::Scenario& scenario) {
    std::cout << "railgrab-sim is running\n"
              << "  service:  " << sim.ServiceBase() << "\n"
              << "  provider: " << sim.ProviderBase() << "/pull/getfreeip/\n"
              << "  control:  " << sim.ControlBase() << "\n"
              << "  CA file:  " << sim.CaFile() << "\n";
    const auto proxies = sim.ProxyAddresses();
    std::cout << "  proxies:  " << proxies.size() << " tinyproxy processes\n";
    for (std::size_t i = 0; i < proxies.size(); ++i) {
        std::cout << "    " << proxies[i] << "  (sends from 127.0.0." << 11 + i << ")\n";
    }
    for (const railsim::Account& a : scenario.accounts) {
        std::cout << "  account:  " << a.userName << "  password: " << a.password << "\n";
    }
    for (const railsim::SeatRelease& r : scenario.releases) {
        std::cout << "  grab me:  " << r.trainCode << " is sold out; " << r.count << " "
                  << r.seatClass << " come back " << r.afterSeconds
                  << " s after a grab starts polling it\n";
    }
    std::cout << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
    ProgramArgs args;
    if (!ParseArgs(argc, argv, args)) {
        Usage();
        return 2;
    }
#ifdef RAILSIM_HAVE_QT
    // The captcha is drawn with Qt's painter, whose text needs a GUI application; no window
    // is ever shown.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
#endif
    // Every thread started from here on inherits the blocked signals; main waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const std::string ready = args.options.stateDir + "/ready";
    try {
        if (!args.scenarioFile.empty()) args.options.scenario = LoadScenarioFile(args.scenarioFile);
        if (args.proxies >= 0) args.options.scenario.proxyCount = args.proxies;
        std::filesystem::create_directories(args.options.stateDir);
        std::filesystem::remove(ready);
        railsim::Simulator sim(args.options);
        PrintBanner(sim, args.options.scenario);
        std::ofstream(ready) << sim.ServiceBase() << "\n";
        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::filesystem::remove(ready);
        std::cout << "railgrab-sim: stopping\n";
    } catch (const std::exception& e) {
        std::cerr << "railgrab-sim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
