// A task's seat position or berth on its way to the order: from the seat-order text through
// the engine and the order check's flags to the queue entry, and what the simulated service
// gives for it. Label "threaded": also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "transport/text.h"

namespace railgrab {
namespace {

using namespace std::chrono_literals;
using namespace railgrab::testing;

// The value of one form field of a request body.
std::string FormField(const std::string& body, const std::string& name) {
    return TextBetween("&" + body + "&", "&" + name + "=", "&");
}

struct ChoiceCase {
    const char* what;
    std::string train;
    std::vector<SeatWish> seats;
    std::string chooseSeats;     // sent by the queue entry
    std::string seatDetailType;  // sent by the queue entry
    std::string seatEnding;      // of the place the order got; empty: any
};

// One passenger ordering again and again (the service's one-open-order rule is off), each
// task on its own launch.
TEST_F(GrabEngineTest, ChoiceReachesTheQueueEntryOnlyWhereAllowed) {
    GrabSceneOptions options =
        SceneWith({RouteTrain("G7", {{"商务座", 20}, {"一等座", 0}, {"二等座", 50}}),
                   RouteTrain("C3", {{"二等座", 50}}),
                   RouteTrain("K9", {{"软卧", 40}, {"硬卧", 60}, {"硬座", 90}})});
    options.oneOpenOrderPerAccount = false;
    Start(options);
    const std::vector<ChoiceCase> cases = {
        {"window seat in second class", "G7", {{"O", "1F"}}, "1F", "000", "F号"},
        {"no preference", "G7", {{"O"}}, "", "000", ""},
        {"business class window", "G7", {{"9", "1A"}}, "1A", "000", "A号"},
        {"the choice of the class that has tickets",
         "G7",
         {{"M", "1C"}, {"O", "1D"}},
         "1D",
         "000",
         "D号"},
        {"a seat letter business class lacks", "G7", {{"9", "1B"}}, "", "000", ""},
        {"an unknown choice from elsewhere", "G7", {{"O", "靠窗"}}, "", "000", ""},
        {"a berth for a seat class", "G7", {{"O", "", Berth::kLower}}, "", "000", ""},
        {"seats not choosable on this train", "C3", {{"O", "1F"}}, "", "000", ""},
        {"lower berth", "K9", {{"3", "", Berth::kLower}}, "", "001", "下铺"},
        {"middle berth", "K9", {{"3", "", Berth::kMiddle}}, "", "010", "中铺"},
        {"upper soft berth", "K9", {{"4", "", Berth::kUpper}}, "", "100", "上铺"},
        {"soft sleepers have no middle berth", "K9", {{"4", "", Berth::kMiddle}}, "", "000", ""},
        {"a seat position for a hard seat", "K9", {{"1", "1A"}}, "", "000", ""},
    };
    std::size_t ordered = 0;
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        scene_->Sim().ClearEvents();
        Launch({scene_->Task(c.train, c.seats)});
        ASSERT_TRUE(host_->WaitForLines(kSuccessLine, ++ordered)) << Describe(Events());
        ASSERT_TRUE(AllWorkersEnded());

        const std::vector<railsim::Event> confirms = EventsOf(Events(), kConfirm);
        ASSERT_EQ(confirms.size(), 1u);
        EXPECT_EQ(FormField(confirms[0].body, "choose_seats"), c.chooseSeats);
        EXPECT_EQ(FormField(confirms[0].body, "seatDetailType"), c.seatDetailType);
        // The order check itself carries no choice: the service hears it with the queue entry.
        const std::vector<railsim::Event> checks = EventsOf(Events(), kCheckOrder);
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_EQ(checks[0].body.find("choose"), std::string::npos);

        const nlohmann::json orders = scene_->Sim().Orders();
        ASSERT_EQ(orders.size(), ordered);
        const std::string seat = orders.back()["seat"];
        EXPECT_TRUE(seat.ends_with(c.seatEnding)) << seat;
    }
}

// The chosen window seat when it is free; when another order holds it, another seat, and the
// order goes through all the same. The unfinished order names the seat it got.
TEST_F(GrabEngineTest, ChosenSeatWhenFreeAnotherWhenTaken) {
    GrabSceneOptions options = SceneWith({RouteTrain("G9", {{"二等座", 5}})});
    options.passengers.push_back({"李四", "110101199202021234"});
    options.passengers.push_back({"王五", "110101199303031234"});
    options.accounts = 3;
    Start(options);
    // Five seats left: row 1, A to F. The first order takes 1F.
    Launch({scene_->Task("G9", {{"O", "1F"}}, 0)});
    ASSERT_TRUE(host_->WaitForLines(kSuccessLine, 1)) << Describe(Events());
    ASSERT_TRUE(AllWorkersEnded());
    ASSERT_EQ(scene_->Sim().Orders().size(), 1u);
    EXPECT_EQ(scene_->Sim().Orders()[0]["seat"], "01F号");
    std::string answer;
    ASSERT_EQ(scene_->Client()->QueryUnfinishedOrders(answer), StepOk());
    EXPECT_NE(answer.find("\"seat_name\":\"01F号\""), std::string::npos) << answer;

    // Another account asks for the same seat: the service gives the first free one instead.
    const std::shared_ptr<ServiceClient> other = scene_->LoggedInClient(1);
    state_ = std::make_shared<EngineState>(other, host_, TestTimings());
    Launch({scene_->Task("G9", {{"O", "1F"}}, 1)});
    ASSERT_TRUE(host_->WaitForLines(kSuccessLine, 2)) << Describe(Events());
    ASSERT_TRUE(AllWorkersEnded());
    const nlohmann::json orders = scene_->Sim().Orders();
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[1]["passenger"], "李四");
    EXPECT_EQ(orders[1]["seat"], "01A号");
    EXPECT_EQ(FormField(EventsOf(Events(), kConfirm).back().body, "choose_seats"), "1F");
    ASSERT_EQ(other->QueryUnfinishedOrders(answer), StepOk());
    EXPECT_NE(answer.find("\"seat_name\":\"01A号\""), std::string::npos) << answer;

    // A third asks for 1A, which the second order holds: the next free seat.
    state_ = std::make_shared<EngineState>(scene_->LoggedInClient(2), host_, TestTimings());
    Launch({scene_->Task("G9", {{"O", "1A"}}, 2)});
    ASSERT_TRUE(host_->WaitForLines(kSuccessLine, 3)) << Describe(Events());
    ASSERT_TRUE(AllWorkersEnded());
    ASSERT_EQ(scene_->Sim().Orders().size(), 3u);
    EXPECT_EQ(scene_->Sim().Orders()[2]["seat"], "01B号");
}

}  // namespace
}  // namespace railgrab
