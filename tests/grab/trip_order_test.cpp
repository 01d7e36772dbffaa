// A trip's passengers in one order, from the task through the engine to the simulated service
// and back to the log line and the purchase report. Label "threaded": also run under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "grab/place_order.h"
#include "support/engine_fixture.h"
#include "transport/text.h"

namespace railgrab {
namespace {

using namespace railgrab::testing;

const std::vector<ScenePassenger> kFamily = {
    {"张三", "110101199001011234"}, {"𠮷一", "110101199202021234"}, {"李四", "110101199303031234"}};

GrabSceneOptions FamilyScene(std::vector<railsim::Train> trains) {
    GrabSceneOptions options = SceneWith(std::move(trains));
    options.passengers = kFamily;
    return options;
}

// A task of the scene's first passenger with the others as companions.
TripTask FamilyTask(const GrabScene& scene, const std::string& trainCode,
                    std::vector<SeatWish> seats) {
    TripTask task = scene.Task(trainCode, std::move(seats));
    for (std::size_t i = 1; i < kFamily.size(); ++i) {
        task.passengers.push_back(
            {kFamily[i].name, "1", "成人", "1", "中国居民身份证", kFamily[i].idNo});
    }
    return task;
}

std::string FormField(const std::string& body, const std::string& name) {
    return TextBetween("&" + body + "&", "&" + name + "=", "&");
}

// Three passengers, one with a name outside GBK: one order with a place for each, one log
// line and one report naming the train, the date and all of them.
TEST_F(GrabEngineTest, ATripsPassengersAreBoughtInOneOrder) {
    Start(FamilyScene({RouteTrain("G9", {{"二等座", 10}})}));
    Launch({FamilyTask(*scene_, "G9", {{"O", "1F"}})});
    ASSERT_TRUE(host_->WaitForLines(kSuccessLine, 1)) << Describe(Events());
    ASSERT_TRUE(AllWorkersEnded());

    const std::string line =
        std::string(kSuccessLine) + scene_->TravelDate() + ",车次：G9,购票人：张三、𠮷一、李四\r\n";
    const std::vector<std::string> log = host_->Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), line), 1);
    const std::vector<PurchaseReport> reports = host_->Purchases();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].trainCode, "G9");
    EXPECT_EQ(reports[0].trainDate, scene_->TravelDate());
    EXPECT_EQ(reports[0].passengerNames, (std::vector<std::string>{"张三", "𠮷一", "李四"}));
    EXPECT_TRUE(reports[0].succeeded);

    // The first passenger's window; the companions ask for no seat.
    const std::vector<railsim::Event> confirms = EventsOf(Events(), kConfirm);
    ASSERT_EQ(confirms.size(), 1u);
    EXPECT_EQ(FormField(confirms[0].body, "choose_seats"), "1F");
    EXPECT_EQ(FormField(confirms[0].body, "seatDetailType"), "000");
    EXPECT_EQ(SplitText(FormField(confirms[0].body, "passengerTicketStr"), "_").size(), 3u);

    const nlohmann::json orders = scene_->Sim().Orders();
    ASSERT_EQ(orders.size(), 1u);
    const nlohmann::json& tickets = orders[0]["tickets"];
    ASSERT_EQ(tickets.size(), 3u);
    for (std::size_t i = 0; i < kFamily.size(); ++i) {
        EXPECT_EQ(tickets[i]["passenger"], kFamily[i].name) << i;
    }
    EXPECT_EQ(tickets[0]["seat"], "01F号");
    EXPECT_EQ(scene_->Sim().Seats("G9", scene_->TravelDate(), "二等座"), 7);
}

// Two tickets left for three passengers: the queue entry is refused with the service's reason,
// which another class may yet beat, and nobody holds a place.
TEST_F(GrabEngineTest, FewerTicketsThanPassengersIsARefusal) {
    Start(FamilyScene({RouteTrain("G9", {{"二等座", 2}})}));
    OrderContext context = scene_->SecondClassOrder(*scene_->Client(), "G9");
    context.passengers = TaskContextOf(FamilyTask(*scene_, "G9", {{"O"}})).passengers;
    const OrderResult result = PlaceOrder(*scene_->Client(), context, {scene_->TravelDate()});
    EXPECT_EQ(result.outcome, OrderOutcome::kRefused);
    EXPECT_EQ(result.text, "确认进入队列失败!失败原因:余票不足，请您选择其他席别或车次。");
    EXPECT_TRUE(scene_->Sim().Orders().empty());
    EXPECT_EQ(scene_->Sim().Seats("G9", scene_->TravelDate(), "二等座"), 2);
}

}  // namespace
}  // namespace railgrab
