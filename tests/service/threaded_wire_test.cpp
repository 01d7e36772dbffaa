// Many grab workers on one client at once, as the grab engine runs them: each judges its own
// answer, the shared cookie texts stay whole, and the proxy pool can be replaced meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "wire_support.h"

namespace railgrab::testing {
namespace {

TEST(ThreadedWire, ConcurrentGrabQueriesEachJudgeTheirOwnAnswer) {
    SimService service(WireScenario());
    const auto client = service.MakeClient();
    ASSERT_TRUE(service.LogIn(*client));
    const std::string date = TravelDate();

    constexpr int kWorkers = 6;
    constexpr int kQueries = 8;
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            // Half the workers watch G1, half G123; the shown train is always the one asked for.
            const std::string code = w % 2 ? "G1" : "G123";
            std::vector<TrainRecord> trains;
            for (int q = 0; q < kQueries; ++q) {
                std::string from = "北京南|VNP", to = "上海虹桥|AOH";
                const StepResult result =
                    client->QueryTicketsForGrab(false, date, from, to, {code}, trains, false, 0);
                if (!result.Ok() || trains.size() != 1 || trains[0].TrainCode != code) ++wrong;
            }
        });
    }
    // The query view and a proxy list refresh run beside them.
    std::thread view([&] {
        for (int q = 0; q < kQueries; ++q) {
            std::string from = "VNP", to = "AOH";
            std::vector<TrainRecord> trains;
            if (!client->QueryTickets(false, date, from, to, trains).Ok() || trains.size() != 2) {
                ++wrong;
            }
        }
    });
    std::thread pool([&] {
        for (int i = 0; i < 50; ++i) {
            client->Proxies.Publish({"a:1", "b:2", "c:3"});
            const auto entry = client->Proxies.Entry(2);
            if (entry && *entry != "b:2") ++wrong;
            client->Proxies.Publish({});
        }
    });
    for (std::thread& t : workers) t.join();
    view.join();
    pool.join();

    EXPECT_EQ(0, wrong.load());
    // The last copy came from a session that every merge has reached.
    EXPECT_EQ(client->SessionCookies.Read(), client->OrderCookies.Read());
    EXPECT_NE(std::string::npos, client->OrderCookies.Read().find("tk="));
    EXPECT_EQ(kWorkers * kQueries + kQueries,
              static_cast<int>(EventsOn(service.Sim(), "/otn/leftTicket/queryZ").size()));
}

}  // namespace
}  // namespace railgrab::testing
