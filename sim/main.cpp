// railgrab-sim: the simulated ticketing service, its proxy-list provider, the proxies and the
// control port, as one program for `./run demo` and for trying railgrab by hand.

#include <QGuiApplication>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "sim_options.h"
#include "simulator.h"

namespace {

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
    railsim::ProgramArgs args;
    const railgrab::CommandLineOutcome outcome =
        railsim::ParseSimArgs(railgrab::ArgumentList(argc, argv), args);
    if (!outcome.run) {
        railgrab::PrintOutcome(outcome);
        return outcome.exitCode;
    }
    // The captcha is drawn with Qt's painter, whose text needs a GUI application; no window
    // is ever shown.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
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
