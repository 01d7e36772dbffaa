// An order for several passengers on the wire of the simulated service: the passenger texts
// and the choice fields as sent, places for everyone or for no one, and the unpaid order that
// lists every passenger's ticket.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "transport/text.h"
#include "wire_support.h"

namespace railgrab::testing {
namespace {

using namespace std::chrono;

// The values an order hands from step to step, up to the queue entry.
struct OrderUnderWay {
    TrainRecord train;
    std::string token;
    std::string leftTicketStr;
    std::string trainDate;
    std::string keyCheck;
    std::string ticketStr;
    std::string oldStr;
};

class TripOrderWire : public ::testing::Test {
  protected:
    void SetUp() override {
        client_ = service_.MakeClient();
        ASSERT_TRUE(service_.LogIn(*client_));
        client_->OrderCookies.Replace(client_->SessionCookies.Read());
    }

    // Every step before the queue entry, for G1's seat type `seatType` and the account's
    // passengers; false when one of them fails.
    bool PrepareOrder(const std::string& seatType, OrderUnderWay& order) {
        std::string from = "VNP", to = "AOH";
        const std::string date = TravelDate();
        SeatChoiceFlags flags;
        std::vector<TrainRecord> trains;
        if (!client_->QueryTicketsForGrab(false, date, from, to, {"G1"}, trains, false, 0).Ok())
            return false;
        order.train = trains.at(0);
        return client_
                   ->SubmitOrderRequest(order.train.SecretStr, date, date, "ADULT", "北京南",
                                        "上海虹桥")
                   .Ok() &&
               client_
                   ->LoadOrderPage(order.token, order.leftTicketStr, order.trainDate,
                                   order.keyCheck)
                   .Ok() &&
               client_
                   ->CheckOrderInfo(seatType, OrderPassengers(Passengers()), order.ticketStr,
                                    order.oldStr, order.token, flags)
                   .Ok() &&
               client_
                   ->GetQueueCount(order.trainDate, order.train.TrainNo, "G1", seatType, "VNP",
                                   "AOH", order.train.LeftTicketStr, "00", order.token)
                   .Ok();
    }

    StepResult Confirm(const OrderUnderWay& order, const std::string& chooseSeats,
                       const std::string& seatDetailType) {
        return client_->ConfirmSingleForQueue(
            order.ticketStr, order.oldStr, "", "00", order.keyCheck, order.leftTicketStr,
            order.train.TrainLocation, chooseSeats, seatDetailType, "00", "N", order.token);
    }

    const std::vector<railsim::Passenger>& Passengers() const {
        return service_.Scenario().accounts.front().passengers;
    }

    std::string LastBody(const std::string& path) {
        const auto events = EventsOn(service_.Sim(), path);
        return events.empty() ? std::string() : events.back().body;
    }

    SimService service_{WireScenario()};
    std::unique_ptr<ServiceClient> client_;
};

TEST_F(TripOrderWire, ThreePassengersGetAPlaceEachInOneOrder) {
    ASSERT_EQ(3u, Passengers().size());
    OrderUnderWay order;
    ASSERT_TRUE(PrepareOrder("O", order));
    // 张三 (adult), 𠮷田 (adult, outside GBK), 张小明 (child): each passenger's eight fields,
    // joined by "_"; each passenger's four fields ending in "_".
    const std::string ticketStr =
        "O%2C0%2C1%2C%E5%BC%A0%E4%B8%89%2C1%2C110101199001011234%2C%2CN_"
        "O%2C0%2C1%2C%F0%A0%AE%B7%E7%94%B0%2C1%2C11010119920202567X%2C%2CN_"
        "O%2C0%2C2%2C%E5%BC%A0%E5%B0%8F%E6%98%8E%2C1%2C110101201605201231%2C%2CN";
    const std::string oldStr =
        "%E5%BC%A0%E4%B8%89%2C1%2C110101199001011234%2C1_"
        "%F0%A0%AE%B7%E7%94%B0%2C1%2C11010119920202567X%2C1_"
        "%E5%BC%A0%E5%B0%8F%E6%98%8E%2C1%2C110101201605201231%2C2_";
    EXPECT_EQ(ticketStr, order.ticketStr);
    EXPECT_EQ(oldStr, order.oldStr);
    EXPECT_EQ(
        "cancel_flag=2&bed_level_order_num=000000000000000000000000000000&passengerTicketStr=" +
            ticketStr + "&oldPassengerStr=" + oldStr +
            "&tour_flag=dc&randCode=&whatsSelect=1&_json_att=&REPEAT_SUBMIT_TOKEN=" + order.token,
        LastBody("/otn/confirmPassenger/checkOrderInfo"));

    // Two windows asked for: the first two passengers get them, the third the first free seat.
    ASSERT_EQ(StepOk(), Confirm(order, "1A1F", "000"));
    EXPECT_EQ("passengerTicketStr=" + ticketStr + "&oldPassengerStr=" + oldStr +
                  "&randCode=&purpose_codes=00&key_check_isChange=" + order.keyCheck +
                  "&leftTicketStr=" + UrlEncode(order.leftTicketStr) +
                  "&train_location=P2&choose_seats=1A1F&seatDetailType=000&whatsSelect=1"
                  "&roomType=00&dwAll=N&_json_att=&REPEAT_SUBMIT_TOKEN=" +
                  order.token,
              LastBody("/otn/confirmPassenger/confirmSingleForQueue"));
    EXPECT_EQ(9, service_.Sim().Seats("G1", TravelDate(), "二等座"));

    const nlohmann::json orders = service_.Sim().Orders();
    ASSERT_EQ(1u, orders.size());
    const nlohmann::json& tickets = orders[0]["tickets"];
    ASSERT_EQ(3u, tickets.size());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"张三", "01A号"}, {"𠮷田", "01F号"}, {"张小明", "01B号"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].first, tickets[i]["passenger"]) << i;
        EXPECT_EQ(expected[i].second, tickets[i]["seat"]) << i;
    }
    EXPECT_EQ("2", tickets[2]["ticketType"]);

    // The unpaid order lists every passenger's ticket, each with its own place.
    std::string orderId;
    for (int ask = 0; ask < 40 && orderId.empty(); ++ask) {
        orderId = client_->QueryOrderWaitTime("dc", order.token);
        if (orderId.empty()) std::this_thread::sleep_for(milliseconds(250));
    }
    ASSERT_FALSE(orderId.empty());
    std::string unpaid;
    ASSERT_EQ(StepOk(), client_->QueryUnfinishedOrders(unpaid));
    EXPECT_NE(std::string::npos, unpaid.find("\"ticket_totalnum\":3")) << unpaid;
    for (const auto& [name, seat] : expected) {
        EXPECT_NE(std::string::npos, unpaid.find("\"passenger_name\":\"" + name + "\"")) << name;
        EXPECT_NE(std::string::npos, unpaid.find("\"seat_name\":\"" + seat + "\"")) << seat;
    }
    // The order list of the window reads one row per ticket.
    ASSERT_EQ(StepOk(), client_->CancelUnfinishedOrder(orderId));
    std::vector<FinishedOrderRecord> finished;
    ASSERT_EQ(StepOk(), client_->QueryOrders("2000-01-01", TravelDate(), finished));
    ASSERT_EQ(3u, finished.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].first, finished[i].passengerName) << i;
    }
    // The cancelled order gives every place back.
    EXPECT_EQ(12, service_.Sim().Seats("G1", TravelDate(), "二等座"));
}

// G1 has two business seats: an order for three is refused at the queue entry, and nobody gets
// a place.
TEST_F(TripOrderWire, FewerTicketsThanPassengersTakeNoPlace) {
    OrderUnderWay order;
    ASSERT_TRUE(PrepareOrder("9", order));
    EXPECT_EQ(StepRefused("余票不足，请您选择其他席别或车次。"), Confirm(order, "", "000"));
    EXPECT_EQ(2, service_.Sim().Seats("G1", TravelDate(), "商务座"));
    EXPECT_TRUE(service_.Sim().Orders().empty());
}

}  // namespace
}  // namespace railgrab::testing
