#pragma once

// The route every simulated-service scenario of the tests runs on, 北京南 (VNP) to 上海虹桥
// (AOH), and its trains (G1 and its neighbours): each folder's scenario starts from these and
// adds its own accounts, tickets and rules.

#include <map>
#include <string>
#include <vector>

#include "simulator.h"

namespace railgrab::testing {

// A train on the route with the given tickets left per class: 09:00 to 13:28, arriving at
// the train's fifth station, with the service's number for the code ("24000000G10I" for G1).
railsim::Train RouteTrain(const std::string& code, std::map<std::string, int> seats);

// A scenario offering `trains`, whose answers name the route's stations.
railsim::Scenario RouteScenario(std::vector<railsim::Train> trains);

}  // namespace railgrab::testing
