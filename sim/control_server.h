#pragma once
// The control and observation API on its own loopback port: JSON over plain HTTP.

#include <memory>

#include "http_listener.h"
#include "simulator.h"

namespace railsim {

nlohmann::json EventToJson(const Event& event);

std::unique_ptr<HttpListener> StartControl(Simulator& simulator, int port);

}  // namespace railsim
