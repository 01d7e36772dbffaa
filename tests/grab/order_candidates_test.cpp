// The order of a query answer's attempts under the trip's priority rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grab/order_candidates.h"

namespace railgrab {
namespace {

// G1 and G3 as one answer gives them, in the trip's order: 二等座 and 一等座 with tickets on
// both, except that G3 has a single 一等座 left and no 硬座 at all.
std::vector<TrainRecord> TwoTrains() {
    TrainRecord g1;
    g1.TrainCode = "G1";
    g1.SecondClassSeat = "有";
    g1.FirstClassSeat = "5";
    g1.HardSeat = "无";
    TrainRecord g3;
    g3.TrainCode = "G3";
    g3.SecondClassSeat = "12";
    g3.FirstClassSeat = "1";
    return {g1, g3};
}

// "G1 O,G1 M,": each attempt's train code and seat type code.
std::string Attempts(PriorityRule rule, std::size_t passengers) {
    const std::vector<TrainRecord> trains = TwoTrains();
    const std::vector<SeatWish> wishes = {{"1"}, {"O"}, {std::string(kNoSeatClassCode)}, {"M"}};
    std::string text;
    for (const OrderCandidate& c : OrderCandidates(trains, wishes, passengers, rule)) {
        text += trains.at(c.train).TrainCode + " " + std::string(c.seatClass.code) + ",";
    }
    return text;
}

TEST(OrderCandidates, FollowTheTripsPriorityRule) {
    struct Case {
        PriorityRule rule;
        std::size_t passengers;
        const char* attempts;
    };
    const Case cases[] = {
        {PriorityRule::kTrainFirst, 1, "G1 O,G1 M,G3 O,G3 M,"},
        {PriorityRule::kSeatClassFirst, 1, "G1 O,G3 O,G1 M,G3 M,"},
        // Two passengers: G3's one 一等座 is not enough.
        {PriorityRule::kTrainFirst, 2, "G1 O,G1 M,G3 O,"},
        {PriorityRule::kSeatClassFirst, 2, "G1 O,G3 O,G1 M,"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Attempts(c.rule, c.passengers), c.attempts)
            << static_cast<int>(c.rule) << " with " << c.passengers;
    }
}

TEST(OrderCandidates, NoTrainOrNoWishGivesNoAttempt) {
    const std::vector<SeatWish> wishes = {{"O"}};
    for (const PriorityRule rule : {PriorityRule::kTrainFirst, PriorityRule::kSeatClassFirst}) {
        EXPECT_TRUE(OrderCandidates({}, wishes, 1, rule).empty());
        EXPECT_TRUE(OrderCandidates(TwoTrains(), {}, 1, rule).empty());
    }
}

}  // namespace
}  // namespace railgrab
