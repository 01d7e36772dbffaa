// The whole order sequence, the unfinished order and its cancellation, step by step on the
// wire of the simulated service.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "transport/date_time.h"
#include "transport/text.h"
#include "wire_support.h"

namespace railgrab::testing {
namespace {

using namespace std::chrono;

// A form value as the service reads it: "+" is a blank, "%XX" a byte.
std::string DecodeFormValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '+') {
            out += ' ';
        } else if (value[i] == '%' && i + 2 < value.size()) {
            out += static_cast<char>(std::stoi(std::string(value.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

// Midnight of a "yyyy-MM-dd" date in China time as a script's Date prints it, e.g.
// "Fri Feb 1 2019 00:00:00 GMT+0800".
std::string ScriptMidnightText(const std::string& isoDate) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int y = 0;
    unsigned m = 0, d = 0;
    std::sscanf(isoDate.c_str(), "%d-%u-%u", &y, &m, &d);
    const year_month_day ymd{year{y}, month{m}, day{d}};
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %u %04d 00:00:00 GMT+0800",
                  kDays[weekday(sys_days(ymd)).c_encoding()], kMonths[m - 1], d, y);
    return text;
}

using Step = std::function<StepResult(ServiceClient&)>;

// The steps of an order, in their order, each with the path it asks.
std::vector<std::pair<std::string, Step>> OrderSequenceSteps() {
    return {
        {"/otn/login/checkUser", [](ServiceClient& c) { return c.CheckUser(); }},
        {"/otn/login/checkUser", [](ServiceClient& c) { return c.CheckUserViaProxy(); }},
        {"/otn/leftTicket/submitOrderRequest",
         [](ServiceClient& c) { return c.SubmitOrderRequest("s", "d", "d", "ADULT", "a", "b"); }},
        {"/otn/confirmPassenger/initDc",
         [](ServiceClient& c) {
             std::string token, left, date, key;
             return c.LoadOrderPage(token, left, date, key);
         }},
        {"/otn/confirmPassenger/checkOrderInfo",
         [](ServiceClient& c) {
             std::string a, b;
             SeatChoiceFlags flags;
             return c.CheckOrderInfo("O", kOnePassenger, a, b, "t", flags);
         }},
        {"/otn/confirmPassenger/getQueueCount",
         [](ServiceClient& c) { return c.GetQueueCount("", "", "", "", "", "", "", "00", "t"); }},
        {"/otn/confirmPassenger/confirmSingleForQueue",
         [](ServiceClient& c) {
             return c.ConfirmSingleForQueue("a", "b", "", "00", "", "", "", "", "000", "00", "N",
                                            "t");
         }},
    };
}

class OrderWire : public ::testing::Test {
  protected:
    void SetUp() override {
        client_ = service_.MakeClient();
        ASSERT_TRUE(service_.LogIn(*client_));
        service_.Sim().ClearEvents();
    }
    railsim::Event Last(const std::string& path) {
        const auto events = EventsOn(service_.Sim(), path);
        EXPECT_FALSE(events.empty()) << path;
        return events.empty() ? railsim::Event{} : events.back();
    }
    SimService service_{WireScenario()};
    std::unique_ptr<ServiceClient> client_;
};

TEST_F(OrderWire, WholeSequenceForAPassengerWithARareName) {
    const std::string date = TravelDate();
    std::string from = "VNP", to = "AOH";
    std::vector<TrainRecord> trains;
    MarkCookieStores(*client_);
    ASSERT_EQ(
        StepOutcome::kOk,
        client_->QueryTicketsForGrab(false, date, from, to, {"G1"}, trains, false, 0).outcome);
    const TrainRecord train = trains.at(0);
    // The grab query hands its cookies on to the order steps; the copy is marked again.
    EXPECT_EQ(client_->SessionCookies.Read(), client_->OrderCookies.Read());
    client_->OrderCookies.Merge(kOrderStoreMarker);

    EXPECT_EQ(StepOutcome::kOk, client_->CheckUser().outcome);
    const railsim::Event check = Last("/otn/login/checkUser");
    EXPECT_EQ("_json_att=", check.body);
    EXPECT_NE(std::string::npos, Header(check, "Cookie").find("tk="));

    EXPECT_EQ(
        StepOutcome::kOk,
        client_->SubmitOrderRequest(train.SecretStr, date, date, "ADULT", "北京南", "上海虹桥")
            .outcome);
    EXPECT_EQ("secretStr=" + train.SecretStr + "&train_date=" + date + "&back_train_date=" + date +
                  "&tour_flag=dc&purpose_codes=ADULT&query_from_station_name=北京南"
                  "&query_to_station_name=上海虹桥&undefined",
              Last("/otn/leftTicket/submitOrderRequest").body);

    std::string token, leftTicketStr, trainDate, keyCheck;
    EXPECT_EQ(StepOutcome::kOk,
              client_->LoadOrderPage(token, leftTicketStr, trainDate, keyCheck).outcome);
    EXPECT_EQ("_json_att=", Last("/otn/confirmPassenger/initDc").body);
    EXPECT_EQ(32u, token.size());
    EXPECT_FALSE(leftTicketStr.empty());
    EXPECT_FALSE(trainDate.empty());
    EXPECT_FALSE(keyCheck.empty());

    const railsim::Passenger& rare = service_.Scenario().accounts.front().passengers[1];
    std::string ticketStr, oldStr;
    SeatChoiceFlags flags;
    EXPECT_EQ(StepOutcome::kOk,
              client_->CheckOrderInfo("O", OrderPassengers({rare}), ticketStr, oldStr, token, flags)
                  .outcome);
    // G1's second class takes a seat position, and no berth.
    EXPECT_TRUE(flags.canChooseSeats);
    EXPECT_EQ("MOP9", flags.seatTypes);
    EXPECT_FALSE(flags.canChooseBeds);
    EXPECT_FALSE(flags.canChooseMid);
    EXPECT_EQ("O%2C0%2C1%2C%F0%A0%AE%B7%E7%94%B0%2C1%2C" + rare.idNo + "%2C%2CN", ticketStr);
    EXPECT_EQ("%F0%A0%AE%B7%E7%94%B0%2C1%2C" + rare.idNo + "%2C1_", oldStr);
    EXPECT_EQ(
        "cancel_flag=2&bed_level_order_num=000000000000000000000000000000"
        "&passengerTicketStr=" +
            ticketStr + "&oldPassengerStr=" + oldStr +
            "&tour_flag=dc&randCode=&whatsSelect=1&_json_att=&REPEAT_SUBMIT_TOKEN=" + token,
        Last("/otn/confirmPassenger/checkOrderInfo").body);

    EXPECT_EQ(StepOutcome::kOk, client_
                                    ->GetQueueCount(trainDate, train.TrainNo, "G1", "O", "VNP",
                                                    "AOH", train.LeftTicketStr, "00", token)
                                    .outcome);
    EXPECT_EQ("train_date=" + FormatQueueTrainDate(trainDate) + "&train_no=" + train.TrainNo +
                  "&stationTrainCode=G1&seatType=O&fromStationTelecode=VNP"
                  "&toStationTelecode=AOH&leftTicket=" +
                  train.LeftTicketStr +
                  "&purpose_codes=00&train_location=H2&_json_att=&REPEAT_SUBMIT_TOKEN=" + token,
              Last("/otn/confirmPassenger/getQueueCount").body);
    // The date sent is the day of travel, read from the order page.
    const std::string sentDate = DecodeFormValue(
        TextBetween(Last("/otn/confirmPassenger/getQueueCount").body, "train_date=", "&"));
    EXPECT_EQ(0u, sentDate.find(ScriptMidnightText(date) + " ")) << sentDate;

    EXPECT_EQ(StepOutcome::kOk,
              client_
                  ->ConfirmSingleForQueue(ticketStr, oldStr, "", "00", keyCheck, leftTicketStr,
                                          train.TrainLocation, "", "000", "00", "N", token)
                  .outcome);
    EXPECT_EQ("passengerTicketStr=" + ticketStr + "&oldPassengerStr=" + oldStr +
                  "&randCode=&purpose_codes=00&key_check_isChange=" + keyCheck +
                  "&leftTicketStr=" + UrlEncode(leftTicketStr) +
                  "&train_location=P2&choose_seats=&seatDetailType=000&whatsSelect=1"
                  "&roomType=00&dwAll=N&_json_att=&REPEAT_SUBMIT_TOKEN=" +
                  token,
              Last("/otn/confirmPassenger/confirmSingleForQueue").body);

    // The time value in the URL comes from the client's clock.
    client_->Now = [] {
        return system_clock::time_point(sys_days{year{2019} / January / 19} + hours{16} +
                                        milliseconds{7});
    };
    std::string orderId;
    for (int ask = 0; ask < 20 && orderId.empty(); ++ask) {
        orderId = client_->QueryOrderWaitTime("dc", token);
        if (orderId.empty()) std::this_thread::sleep_for(milliseconds(250));
    }
    ASSERT_FALSE(orderId.empty());
    const railsim::Event wait = Last("/otn/confirmPassenger/queryOrderWaitTime");
    EXPECT_EQ("GET", wait.method);
    EXPECT_EQ("random=1547913600007&tourFlag=dc&_json_att=&REPEAT_SUBMIT_TOKEN=" + token,
              wait.query);
    EXPECT_EQ("XMLHttpRequest", Header(wait, "X-Requested-With"));

    EXPECT_EQ(StepOutcome::kOk, client_->ResultOrderForDcQueue(orderId, token).outcome);
    EXPECT_EQ("orderSequence_no=" + orderId + "&_json_att=&REPEAT_SUBMIT_TOKEN=" + token,
              Last("/otn/confirmPassenger/resultOrderForDcQueue").body);

    // The service holds the order under the name exactly as the account has it.
    EXPECT_NE(std::string::npos, service_.Sim().Orders().dump().find(rare.name));

    std::string unfinished;
    EXPECT_EQ(StepOutcome::kOk, client_->QueryUnfinishedOrders(unfinished).outcome);
    EXPECT_EQ("_json_att=", Last("/otn/queryOrder/queryMyOrderNoComplete").body);
    EXPECT_NE(std::string::npos, unfinished.find(rare.name));
    const std::string sequenceNo = TextBetween(unfinished, "sequence_no\":\"", "\"");
    EXPECT_EQ(orderId, sequenceNo);

    // A refusal that keeps the true status names its reason, and the order stays.
    railsim::Fault busy;
    busy.kind = "busy";
    busy.count = 1;
    service_.Sim().InjectFault("/otn/queryOrder/cancelNoCompleteMyOrder", busy);
    EXPECT_EQ(StepRefused("网络可能存在问题，请您重试一下！"),
              client_->CancelUnfinishedOrder(sequenceNo));
    EXPECT_EQ(StepOutcome::kOk, client_->QueryUnfinishedOrders(unfinished).outcome);

    EXPECT_EQ(StepOutcome::kOk, client_->CancelUnfinishedOrder(sequenceNo).outcome);
    EXPECT_EQ("sequence_no=" + sequenceNo + "&cancel_flag=cancel_order",
              Last("/otn/queryOrder/cancelNoCompleteMyOrder").body);
    EXPECT_EQ(StepRefused("未找到您的未完成订单"),
              client_->CancelUnfinishedOrder(sequenceNo));  // none left
    EXPECT_EQ(StepOutcome::kNoResult, client_->QueryUnfinishedOrders(unfinished).outcome);
    EXPECT_EQ(std::string::npos, unfinished.find("orderDBList"));

    std::vector<FinishedOrderRecord> orders;
    // The list goes by the day the order was made (queryType 1): today, before the travel date.
    EXPECT_EQ(StepOutcome::kOk, client_->QueryOrders("2000-01-01", date, orders).outcome);
    EXPECT_EQ("come_from_flag=my_order&pageIndex=0&pageSize=8&query_where=H&queryStartDate=" +
                  std::string("2000-01-01") + "&queryEndDate=" + date +
                  "&queryType=1&sequeue_train_name=",
              Last("/otn/queryOrder/queryMyOrder").body);
    ASSERT_EQ(1u, orders.size());
    EXPECT_EQ(sequenceNo, orders[0].sequenceNo);
    EXPECT_EQ("已取消", orders[0].state);

    // Every order step went out with the order cookies and the XMLHttpRequest headers; the
    // queries and the order lookup with the session cookies.
    for (const railsim::Event& e : service_.Sim().Events()) {
        const bool sessionStep =
            e.path == "/otn/leftTicket/queryZ" || e.path.starts_with("/otn/queryOrder/");
        EXPECT_EQ(sessionStep ? "session" : "order", CookieStoreOf(e)) << e.path;
        EXPECT_NE(std::string::npos, Header(e, "Cookie").find("tk=")) << e.path;
        if (e.path == "/otn/leftTicket/queryZ") continue;
        EXPECT_EQ("XMLHttpRequest", Header(e, "X-Requested-With")) << e.path;
        EXPECT_EQ(service_.Sim().ServiceBase() + "/otn/login/init", Header(e, "Referer")) << e.path;
    }
}

// The service queues the order, but its answer is cut off: the caller learns that no answer
// came, which it must take as "an order may be queued", not as a refusal.
TEST_F(OrderWire, ConfirmAnswerLostAfterTheOrderWasQueued) {
    const std::string date = TravelDate();
    std::string from = "VNP", to = "AOH";
    std::vector<TrainRecord> trains;
    ASSERT_EQ(
        StepOutcome::kOk,
        client_->QueryTicketsForGrab(false, date, from, to, {"G1"}, trains, false, 0).outcome);
    TrainRecord train = trains.at(0);
    ASSERT_EQ(
        StepOutcome::kOk,
        client_->SubmitOrderRequest(train.SecretStr, date, date, "ADULT", "北京南", "上海虹桥")
            .outcome);
    std::string token, leftTicketStr, trainDate, keyCheck;
    ASSERT_EQ(StepOutcome::kOk,
              client_->LoadOrderPage(token, leftTicketStr, trainDate, keyCheck).outcome);
    const railsim::Passenger& zhang = service_.Scenario().accounts.front().passengers[0];
    std::string ticketStr, oldStr;
    SeatChoiceFlags flags;
    ASSERT_EQ(
        StepOutcome::kOk,
        client_->CheckOrderInfo("O", OrderPassengers({zhang}), ticketStr, oldStr, token, flags)
            .outcome);
    railsim::Fault truncate;
    truncate.kind = "truncate";
    truncate.count = 1;
    service_.Sim().InjectFault("/otn/confirmPassenger/confirmSingleForQueue", truncate);
    EXPECT_EQ(StepOutcome::kNoAnswer,
              client_
                  ->ConfirmSingleForQueue(ticketStr, oldStr, "", "00", keyCheck, leftTicketStr,
                                          train.TrainLocation, "", "000", "00", "N", token)
                  .outcome);
    const auto orders = service_.Sim().Orders();
    ASSERT_EQ(1u, orders.size());
    EXPECT_EQ(zhang.name, orders[0]["passenger"]);

    // So a second order is refused; the quotes of the refusal's link come through whole.
    ASSERT_EQ(
        StepOutcome::kOk,
        client_->QueryTicketsForGrab(false, date, from, to, {"G1"}, trains, false, 0).outcome);
    train = trains.at(0);
    EXPECT_EQ(
        StepRefused(
            R"(您还有未处理的订单，请您到<a href="../queryOrder/initNoComplete">[未完成订单]</a>进行处理!)"),
        client_->SubmitOrderRequest(train.SecretStr, date, date, "ADULT", "北京南", "上海虹桥"));
}

TEST_F(OrderWire, FailuresOfTheOrderSteps) {
    // Order cookies never copied from a logged-in session: the service does not know the user,
    // and says so in a way the engine can tell from a failed check.
    EXPECT_EQ(StepOutcome::kNotLoggedIn, client_->CheckUser().outcome);
    EXPECT_EQ(StepOutcome::kNotLoggedIn, client_->CheckUserViaProxy().outcome);
    std::string token = "x", left = "x", date = "x", key = "x";
    EXPECT_EQ(StepOutcome::kUnreadable, client_->LoadOrderPage(token, left, date, key).outcome);
    EXPECT_EQ("", left);
    std::string ticketStr, oldStr;
    SeatChoiceFlags flags;
    flags.canChooseSeats = true;
    EXPECT_NE(StepOutcome::kOk, client_
                                    ->CheckOrderInfo("O", {{{"张三", "1", "1", "1", "X1"}}},
                                                     ticketStr, oldStr, "nosuchtoken", flags)
                                    .outcome);
    EXPECT_FALSE(flags.canChooseSeats) << "a refusal allows no choice";
    EXPECT_EQ("O%2C0%2C1%2C%E5%BC%A0%E4%B8%89%2C1%2CX1%2C%2CN", ticketStr);
    EXPECT_EQ("%E5%BC%A0%E4%B8%89%2C1%2CX1%2C1_", oldStr);
    EXPECT_EQ("", client_->QueryOrderWaitTime("dc", "nosuchtoken"));
    EXPECT_NE(StepOutcome::kOk, client_->ResultOrderForDcQueue("E1", "nosuchtoken").outcome);
    EXPECT_EQ("orderSequence_no=E1&_json_att=&REPEAT_SUBMIT_TOKEN=nosuchtoken",
              Last("/otn/confirmPassenger/resultOrderForDcQueue").body);
    EXPECT_EQ(StepRefused("用户未登录"),
              client_->GetQueueCount("", "", "", "", "", "", "", "00", "t"));
}

// The service's own word for a lapsed login at the unpaid-order lookup and the cancel: a lapsed
// login, neither "no order" nor a plain failure.
TEST_F(OrderWire, LapsedLoginAtTheOrderLookupAndTheCancel) {
    ASSERT_EQ(1, service_.Sim().EndSessions(service_.Scenario().accounts.front().userName));
    std::string answer;
    EXPECT_EQ(StepOutcome::kNotLoggedIn, client_->QueryUnfinishedOrders(answer).outcome);
    EXPECT_EQ(StepOutcome::kNotLoggedIn, client_->CancelUnfinishedOrder("E1").outcome);
}

// Nothing listens: every step says so, instead of reading the missing answer as a refusal.
TEST_F(OrderWire, UnreachableServiceIsANetworkFailureAtEveryStep) {
    ServiceSettings settings = service_.Settings();
    settings.serviceBase = "https://127.0.0.1:1";  // nothing listens there
    settings.proxySourceBase = "http://127.0.0.1:1";
    ServiceClient client(settings);
    std::string token, left, date, key, a, b, answer = "stale";
    std::vector<PassengerRecord> passengers;
    std::vector<TrainRecord> trains;
    std::string from = "VNP", to = "AOH";
    SeatChoiceFlags flags;
    EXPECT_EQ("", client.GetCaptchaImage());
    EXPECT_EQ(StepOutcome::kNoAnswer, client.Login("u", "p", "1,2").outcome);
    EXPECT_EQ(StepOutcome::kNoAnswer, client.LoadPassengers(passengers).outcome);
    EXPECT_EQ(StepOutcome::kNoAnswer,
              client.QueryTickets(false, "2019-02-01", from, to, trains).outcome);
    EXPECT_EQ(StepOutcome::kNoAnswer,
              client.QueryTicketsForGrab(false, "2019-02-01", from, to, {"G1"}, trains, false, 0)
                  .outcome);
    EXPECT_EQ(StepOutcome::kNoAnswer, client.CheckUser().outcome);
    EXPECT_EQ(StepOutcome::kNoAnswer, client.CheckUserViaProxy().outcome);
    EXPECT_EQ(StepOutcome::kNoAnswer,
              client.SubmitOrderRequest("s", "d", "d", "ADULT", "a", "b").outcome);
    EXPECT_EQ(StepOutcome::kNoAnswer, client.LoadOrderPage(token, left, date, key).outcome);
    EXPECT_EQ(StepOutcome::kNoAnswer,
              client.CheckOrderInfo("O", kOnePassenger, a, b, "t", flags).outcome);
    EXPECT_EQ(StepOutcome::kNoAnswer,
              client.GetQueueCount("", "", "", "", "", "", "", "00", "t").outcome);
    EXPECT_EQ(StepOutcome::kNoAnswer,
              client.ConfirmSingleForQueue(a, b, "", "00", "", "", "", "", "000", "00", "N", "t")
                  .outcome);
    EXPECT_EQ("", client.QueryOrderWaitTime("dc", "t"));
    EXPECT_EQ(StepOutcome::kNoAnswer, client.ResultOrderForDcQueue("E1", "t").outcome);
    EXPECT_EQ(StepOutcome::kNoAnswer, client.QueryUnfinishedOrders(answer).outcome);
    EXPECT_EQ("", answer);
    EXPECT_EQ(StepOutcome::kNoAnswer, client.CancelUnfinishedOrder("E1").outcome);
    std::vector<FinishedOrderRecord> finished;
    EXPECT_EQ(StepOutcome::kNoAnswer,
              client.QueryOrders("2019-02-01", "2019-02-01", finished).outcome);
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(StepOutcome::kNoAnswer, client.FetchProxyList().outcome);
    EXPECT_TRUE(passengers.empty());
    EXPECT_TRUE(trains.empty());
}

// The service got the request but its answer never arrived whole: each step of a logged-in
// session reports a network failure, whatever it would have answered.
TEST_F(OrderWire, LostAnswerAtEachStepIsANetworkFailure) {
    std::vector<std::pair<std::string, Step>> steps = OrderSequenceSteps();
    const std::pair<std::string, Step> others[] = {
        {"/otn/confirmPassenger/resultOrderForDcQueue",
         [](ServiceClient& c) { return c.ResultOrderForDcQueue("E1", "t"); }},
        {"/otn/queryOrder/queryMyOrderNoComplete",
         [](ServiceClient& c) {
             std::string answer;
             return c.QueryUnfinishedOrders(answer);
         }},
        {"/otn/queryOrder/cancelNoCompleteMyOrder",
         [](ServiceClient& c) { return c.CancelUnfinishedOrder("E1"); }},
        {"/otn/confirmPassenger/initDc",
         [](ServiceClient& c) {
             std::vector<PassengerRecord> passengers;
             return c.LoadPassengers(passengers);
         }},
        {"/otn/confirmPassenger/getPassengerDTOs",
         [](ServiceClient& c) {
             std::vector<PassengerRecord> passengers;
             return c.LoadPassengers(passengers);
         }},
    };
    steps.insert(steps.end(), std::begin(others), std::end(others));
    client_->OrderCookies.Replace(client_->SessionCookies.Read());
    for (const auto& [path, step] : steps) {
        SCOPED_TRACE(path);
        railsim::Fault reset;
        reset.kind = "reset";
        reset.count = 1;
        service_.Sim().InjectFault(path, reset);
        EXPECT_EQ(StepOutcome::kNoAnswer, step(*client_).outcome);
        service_.Sim().ClearFaults();
    }
}

// A session that lapses: a service that sends such requests on to its login page instead of
// refusing them is read the same way at every step that needs the login, and the client really
// landed there (it followed the redirect), so the reading is not a guess from the body alone.
TEST(LapsedSessionWire, EveryStepReadsALandingOnTheLoginPageAsNotLoggedIn) {
    railsim::Scenario scenario = WireScenario();
    scenario.lapsedSessionToLoginPage = true;
    SimService service(scenario);
    const std::unique_ptr<ServiceClient> client = service.MakeClient();
    ASSERT_TRUE(service.LogIn(*client));
    client->OrderCookies.Replace(client->SessionCookies.Read());
    ASSERT_EQ(StepOutcome::kOk,
              client->CheckUser().outcome);  // a session the service knows stays where it is

    std::vector<std::pair<std::string, Step>> steps = OrderSequenceSteps();
    steps.emplace_back("/otn/confirmPassenger/resultOrderForDcQueue",
                       [](ServiceClient& c) { return c.ResultOrderForDcQueue("E1", "t"); });
    steps.emplace_back("/otn/confirmPassenger/getPassengerDTOs", [](ServiceClient& c) {
        std::vector<PassengerRecord> passengers;
        return c.LoadPassengers(passengers);
    });
    steps.emplace_back("/otn/queryOrder/queryMyOrder", [](ServiceClient& c) {
        std::vector<FinishedOrderRecord> orders;
        return c.QueryOrders("2019-02-01", "2019-02-01", orders);
    });
    steps.emplace_back("/otn/queryOrder/queryMyOrderNoComplete", [](ServiceClient& c) {
        std::string answer;
        return c.QueryUnfinishedOrders(answer);
    });
    steps.emplace_back("/otn/queryOrder/cancelNoCompleteMyOrder",
                       [](ServiceClient& c) { return c.CancelUnfinishedOrder("E1"); });
    ASSERT_EQ(1, service.Sim().EndSessions(scenario.accounts.front().userName));
    for (const auto& [path, step] : steps) {
        SCOPED_TRACE(path);
        service.Sim().ClearEvents();
        EXPECT_EQ(StepOutcome::kNotLoggedIn, step(*client).outcome);
        // Each request was sent on, and the client followed it to the login page.
        const std::vector<railsim::Event> events = service.Sim().Events();
        ASSERT_FALSE(events.empty());
        for (std::size_t i = 0; i < events.size(); i += 2) {
            EXPECT_EQ("not logged in: to the login page", events[i].outcome) << events[i].path;
            ASSERT_LT(i + 1, events.size());
            EXPECT_EQ("/otn/login/init", events[i + 1].path);
        }
        EXPECT_EQ(path, events[events.size() - 2].path);
    }
}

}  // namespace
}  // namespace railgrab::testing
