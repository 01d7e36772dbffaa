/*
 * Fills the simulator's train and scenario structures in memory, taking seats and trains by value
 * and moving them into the result.
 */
#include "route_scenario.h"

namespace railgrab::testing {

railsim::Train RouteTrain(const std::string& code, std::map<std::string, int> seats) {
    railsim::Train train;
    train.code = code;
    train.trainNo = "24000000" + code + "0I";
    train.from = "VNP";
    train.to = "AOH";
    train.depart = "09:00";
    train.arrive = "13:28";
    // Nothing computes this, so it must be kept equal to arrive minus depart: 13:28 less 09:00.
    train.duration = "04:28";
    train.toNo = "05";
    train.seats = std::move(seats);
    return train;
}

railsim::Scenario RouteScenario(std::vector<railsim::Train> trains) {
    railsim::Scenario scenario;
    scenario.trains = std::move(trains);
    scenario.stationNames = {{"VNP", "北京南"}, {"AOH", "上海虹桥"}};
    return scenario;
}

}  // namespace railgrab::testing
