// A trip of several trains and dates against the simulated service over real TLS: which
// queries its workers send, and what they buy.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace railgrab {
namespace {

using namespace std::chrono_literals;
using namespace railgrab::testing;

// Whether a remaining-ticket query asked about `date`.
bool AsksAbout(const railsim::Event& query, const std::string& date) {
    return query.query.find("train_date=" + date) != std::string::npos;
}

// A trip on the scene's route for its passenger: `trains` on `dates`, 二等座.
TripTask Trip(const GrabScene& scene, std::vector<std::string> trains,
              std::vector<std::string> dates) {
    TripTask trip = scene.Task(trains.front(), {{"O"}});
    trip.trainCodes = std::move(trains);
    trip.travelDates = std::move(dates);
    return trip;
}

// One query per date answers for every train of the trip: a worker whose tickets wait on the
// second date's last train orders after exactly two queries, one for each date.
TEST_F(GrabEngineTest, OneQueryPerDateAnswersForEveryTrain) {
    Start(SceneWith({RouteTrain("G1", {{"二等座", 0}}), RouteTrain("G3", {{"二等座", 0}}),
                     RouteTrain("G5", {{"二等座", 0}})}));
    const std::string first = SceneDate(3);
    const std::string second = SceneDate(4);
    scene_->Sim().SetSeats("G5", second, "二等座", 5);
    scene_->Sim().ClearEvents();
    Launch({Trip(*scene_, {"G1", "G3", "G5"}, {first, second})});

    ASSERT_TRUE(host_->WaitForLines(kSuccessLine, 1)) << Describe(Events());
    const std::vector<railsim::Event> events = Events();
    const auto order = std::find_if(events.begin(), events.end(),
                                    [](const railsim::Event& e) { return e.path == kCheckUser; });
    const std::vector<railsim::Event> queries = EventsOf({events.begin(), order}, kQuery);
    ASSERT_EQ(queries.size(), 2u) << Describe(events);
    EXPECT_TRUE(AsksAbout(queries[0], first)) << queries[0].query;
    EXPECT_TRUE(AsksAbout(queries[1], second)) << queries[1].query;
    const auto orders = scene_->Sim().Orders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]["train"], "G5");
    EXPECT_EQ(orders[0]["date"], second);
}

// Two trains on two dates, three workers: tickets come back only on the second date's second
// train. The trip buys exactly that once, and its workers end without being stopped.
TEST_F(GrabEngineTest, TripBuysTheOnlyTrainAndDateWithTicketsOnceAndEnds) {
    GrabSceneOptions options =
        SceneWith({RouteTrain("G1", {{"二等座", 0}}), RouteTrain("G3", {{"二等座", 0}})});
    options.proxyCount = 2;
    Start(options);
    const std::string first = SceneDate(3);
    const std::string second = SceneDate(4);
    scene_->Sim().ClearEvents();
    Launch({Trip(*scene_, {"G1", "G3"}, {first, second})}, true, "2");
    // Released once the workers have seen both dates sold out.
    const auto askedAbout = [&](const std::string& date) {
        const std::vector<railsim::Event> queries = EventsOf(Events(), kQuery);
        return std::count_if(queries.begin(), queries.end(),
                             [&](const railsim::Event& q) { return AsksAbout(q, date); });
    };
    ASSERT_TRUE(WaitUntil([&] { return askedAbout(first) >= 3 && askedAbout(second) >= 3; }));
    scene_->Sim().SetSeats("G3", second, "二等座", 5);

    ASSERT_TRUE(host_->WaitForLines(kSuccessLine, 1)) << Describe(Events());
    ASSERT_TRUE(WaitUntil([&] { return state_->runningWorkers.load() == 0; }, 60s))
        << "the bought trip ends its workers";
    const std::vector<railsim::Event> events = Events();
    const std::vector<railsim::Event> submits = EventsOf(events, kSubmit);
    ASSERT_EQ(submits.size(), 1u) << Describe(events);
    EXPECT_NE(submits[0].body.find("train_date=" + second), std::string::npos) << submits[0].body;
    const auto orders = scene_->Sim().Orders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]["train"], "G3");
    EXPECT_EQ(orders[0]["date"], second);
    const std::vector<std::string> log = host_->Log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) {
                                return line.find(kSuccessLine) != std::string::npos;
                            }),
              1);
    const std::vector<PurchaseReport> purchases = host_->Purchases();
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0].trainCode, "G3");
    EXPECT_EQ(purchases[0].trainDate, second);
}

}  // namespace
}  // namespace railgrab
