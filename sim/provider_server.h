#pragma once
// The proxy-list provider: GET /pull/getfreeip/ answers one host:port per line.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fault_table.h"
#include "http_listener.h"
#include "simulator.h"

namespace railsim {

struct ProviderView {
    std::function<std::vector<std::string>()> proxies;  // addresses, in provider order
    std::function<Scenario()> scenario;                 // for the provider mode
};

std::unique_ptr<HttpListener> StartProvider(ProviderView view, FaultTable& pauses, int port);

// The provider's answer body for a mode ("normal", "empty", "single"; "slow" lists all).
std::string ProviderList(const std::vector<std::string>& proxies, const std::string& mode);

}  // namespace railsim
