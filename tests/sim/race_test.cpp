// Two programs racing for the last seat: exactly one gets it.

#include <latch>
#include <thread>

#include "sim_test.h"

namespace railsim::test {
namespace {

class RaceTest : public SimTest {};

TEST_F(RaceTest, LastSeatGoesToExactlyOneClient) {
    Start();
    const std::string date = TravelDate();
    const Scenario scenario = sim->CurrentScenario();
    for (int round = 0; round < 3; ++round) {
        // Every round starts from the same state. The check for exactly one order at the end
        // relies on the previous round's order being gone.
        sim->LoadScenario(scenario);
        // Must follow the reload, which would bring back the eight seats TestScenario gives this
        // class.
        sim->SetSeats("G1", date, "一等座", 1);
        // Each thread needs its own client: a curl handle must not be used by two threads at once,
        // and each account needs its own cookies.
        SimClient alice = Client();
        SimClient bob = Client();
        const OrderAttempt a =
            PrepareOrder(alice, "alice", "secret1", scenario.accounts[0].passengers[0], "M");
        const OrderAttempt b =
            PrepareOrder(bob, "bob", "secret2", scenario.accounts[1].passengers[0], "M");
        // Both orders are fully prepared by now, so only the confirmations race. The latch holds
        // the first thread until the second arrives.
        std::latch go(2);
        HttpResult ra, rb;
        std::thread ta([&] {
            go.arrive_and_wait();
            ra = Confirm(alice, a);
        });
        std::thread tb([&] {
            go.arrive_and_wait();
            rb = Confirm(bob, b);
        });
        // The threads write ra and rb without a lock; joining first makes the results visible
        // here.
        ta.join();
        tb.join();
        const bool aWon = ra.body.find(R"("submitStatus":true)") != std::string::npos;
        const bool bWon = rb.body.find(R"("submitStatus":true)") != std::string::npos;
        // Fails both when the two win and when neither does.
        EXPECT_NE(aWon, bWon) << ra.body << "\n" << rb.body;
        const HttpResult& loser = aWon ? rb : ra;
        EXPECT_NE(loser.body.find("排队人数现已超过余票数，请您选择其他席别或车次。"),
                  std::string::npos)
            << loser.body;
        EXPECT_EQ(sim->Seats("G1", date, "一等座"), 0);
        EXPECT_EQ(sim->Orders().size(), 1u);
    }
}

TEST_F(RaceTest, ManyPollingClientsAreServedAtOnce) {
    Start();
    const std::string date = TravelDate();
    // More clients than the 16 service threads that SimTest::Start asks for.
    constexpr int kClients = 24;
    std::latch go(kClients);
    // Each thread writes only its own int, so no lock is needed. A vector<bool> would pack
    // neighbours into shared bytes and make these writes a data race.
    std::vector<int> answered(kClients, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        // The index is captured by value because the loop changes it while earlier threads are
        // running.
        threads.emplace_back([&, i] {
            SimClient client = Client();
            go.arrive_and_wait();
            for (int k = 0; k < 3; ++k) {
                // Adds 1 for each answer with a complete 39-field G1 entry, so three good answers
                // give 3.
                answered[i] += EntryFields(Query(client, date).body, "G1").size() == 39u;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kClients; ++i) EXPECT_EQ(answered[i], 3) << i;
}

}  // namespace
}  // namespace railsim::test
