// A simulator dropped right after it was made stops: its servers' threads end even when
// their serving loops had not begun yet.

#include "sim_test.h"

namespace railsim::test {
namespace {

TEST(StartStopTest, SimulatorDroppedAtOnceStops) {
    for (int round = 0; round < 30; ++round) {
        SimOptions options;
        options.scenario = TestScenario();
        options.startProxies = false;
        options.serviceThreads = 2;
        const Simulator sim(options);
        EXPECT_FALSE(sim.ServiceBase().empty());
    }
}

}  // namespace
}  // namespace railsim::test
