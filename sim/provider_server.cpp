/*
 * Serves the proxy list over HTTP, taking the scenario and the addresses afresh from the view on
 * each request, so a changed mode applies without a restart.
 */
#include "provider_server.h"

namespace railsim {

std::string ProviderList(const std::vector<std::string>& proxies, const std::string& mode) {
    std::string body;
    if (mode == "empty") return body;
    for (const std::string& proxy : proxies) {
        body += proxy + "\n";
        // Stops after the first address has been added; an empty list gives an empty body in every
        // mode.
        if (mode == "single") break;
    }
    return body;
}

// The handler keeps a reference to pauses, so the fault table must outlive the returned listener.
std::unique_ptr<HttpListener> StartProvider(ProviderView view, FaultTable& pauses, int port) {
    auto server = std::make_unique<httplib::Server>();
    server->Get("/pull/getfreeip/",
                [view, &pauses](const httplib::Request&, httplib::Response& res) {
                    const Scenario scenario = view.scenario();
                    if (scenario.providerMode == "slow") {
                        pauses.Pause(std::chrono::milliseconds(scenario.providerSlowMs));
                    }
                    res.set_content(ProviderList(view.proxies(), scenario.providerMode),
                                    "text/plain;charset=UTF-8");
                });
    return std::make_unique<HttpListener>(std::move(server), port, "provider");
}

}  // namespace railsim
