#pragma once
// One simulator per test, on free ports, with its own state folder (removed afterwards).

#include <gtest/gtest.h>

#include <memory>

#include "sim_client.h"
#include "sim_flow.h"
#include "simulator.h"

namespace railsim::test {

class SimTest : public ::testing::Test {
  protected:
    void Start(Scenario scenario = TestScenario(), bool proxies = false) {
        SimOptions options;
        options.scenario = std::move(scenario);
        options.startProxies = proxies;
        options.serviceThreads = 16;
        sim = std::make_unique<Simulator>(options);
    }
    SimClient Client(const std::string& proxy = "") { return SimClient(*sim, proxy); }
    Passenger Alice(int i = 0) { return sim->CurrentScenario().accounts[0].passengers[i]; }

    std::unique_ptr<Simulator> sim;
};

}  // namespace railsim::test
