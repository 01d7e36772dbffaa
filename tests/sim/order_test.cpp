// The order flow for one seat, its refusals, cancellation and the expiry of an unpaid order.

#include <cstdio>
#include <ctime>
#include <functional>

#include "china_time.h"
#include "sim_test.h"

namespace railsim::test {
namespace {

// There is no SetUp here: each test calls Start itself, because several need a changed scenario
// from the beginning.
class OrderTest : public SimTest {};

bool Has(const HttpResult& r, const std::string& text) {
    return r.body.find(text) != std::string::npos;
}

// "2019-01-05 13:50:31" (China time) plus some minutes, in the same form.
std::string PlusMinutes(const std::string& chinaTime, int minutes) {
    // std::tm counts years from 1900 and months from 0, so the scanned 2019 and 1 must become 119
    // and 0 before the conversion.
    std::tm tm{};
    std::sscanf(chinaTime.c_str(), "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                &tm.tm_hour, &tm.tm_min, &tm.tm_sec);
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // timegm reads the fields as UTC, and China time is eight hours ahead, hence the subtraction.
    // 13:50:31 becomes 05:50:31 UTC, 30 minutes make it 06:20:31, and ChinaDateTime prints
    // 14:20:31. Adding to the seconds count, not to tm_min, carries over hours and days by itself.
    const std::time_t utc = timegm(&tm) - 8 * 3600 + minutes * 60;
    return ChinaDateTime(std::chrono::system_clock::from_time_t(utc));
}

// One order is followed from the queue to its cancellation, and each step uses what an earlier one
// left behind: the page token and key from PrepareOrder, then the order number from the wait. The
// first-class count goes from 8 to 7 and back to 8.
TEST_F(OrderTest, WholeFlowForOneSeat) {
    Start();
    SimClient client = Client();
    const std::string date = TravelDate();
    OrderAttempt a = PrepareOrder(client, "alice", "secret1", Alice(), "M");
    ASSERT_EQ(a.entry.size(), 39u);
    EXPECT_EQ(a.keyCheck.size(), 56u);

    const HttpResult count = QueueCount(client, a, "M");
    // At this point nothing has been taken, so the full 8 seats are still shown and both counts of
    // waiting people are 0.
    EXPECT_NE(
        count.body.find(
            R"("data":{"count":"0","ticket":"8","op_2":"false","countT":"0","op_1":"false"})"),
        std::string::npos)
        << count.body;
    EXPECT_TRUE(Has(Confirm(client, a), R"("data":{"submitStatus":true})"));
    // The seat is taken as soon as the order is confirmed, before the queue has given it a number.
    EXPECT_EQ(sim->Seats("G1", date, "一等座"), 7);

    const HttpResult first = WaitTime(client, a);
    // waitTime is -100 while the order is still queued, and orderId is a bare null without quotes.
    // This has to be asked right after Confirm, before the queue time has run out.
    EXPECT_TRUE(Has(first, R"("waitTime":-100,)")) << first.body;
    EXPECT_TRUE(Has(first, R"("orderId":null)"));
    // A queued order is announced with to_page "cache" and has no order list yet. Once it has a
    // number, the same path answers with "db" and the list.
    const HttpResult cache = client.Post("/otn/queryOrder/queryMyOrderNoComplete", "_json_att=");
    EXPECT_TRUE(Has(cache, R"("to_page":"cache")"));
    EXPECT_FALSE(Has(cache, "orderDBList"));

    // The pause outlasts the queue time of the usual scenario, so the next wait finds the order
    // finished.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const HttpResult done = WaitTime(client, a);
    // The opening mark includes the quote before the value, so it matches only an orderId that is
    // a string and not the null seen while queued.
    const std::string orderId = Between(done.body, "orderId\":\"", "\"");
    EXPECT_TRUE(Has(done, R"("waitTime":-1,)")) << done.body;
    // Later requests and orderId[0] depend on a real number, so a wrong length ends the test here.
    ASSERT_EQ(orderId.size(), 10u);
    EXPECT_EQ(orderId[0], 'E');
    EXPECT_TRUE(Has(
        client.Post("/otn/confirmPassenger/resultOrderForDcQueue",
                    "orderSequence_no=" + orderId + "&_json_att=&REPEAT_SUBMIT_TOKEN=" + a.token),
        R"("data":{"submitStatus":true})"));

    const HttpResult unfinished =
        client.Post("/otn/queryOrder/queryMyOrderNoComplete", "_json_att=");
    EXPECT_TRUE(Has(unfinished, R"("data":{"orderDBList":[{"sequence_no":")" + orderId +
                                    R"(","order_date":")"));
    // This value is a number without quotes, so it ends at the comma. The text values below end at
    // a quote and a comma.
    EXPECT_EQ(Between(unfinished.body, "ticket_totalnum\":", ","), "1");
    EXPECT_EQ(Between(unfinished.body, "cancel_flag\":\"", "\","), "Y");
    // train_no is the last key of its object, which is why its closing mark is a quote and a
    // brace.
    EXPECT_EQ(Between(unfinished.body, "train_no\":\"", "\"}"), "24000000G10I");
    EXPECT_EQ(Between(unfinished.body, "passenger_name\":\"", "\","), "张三");
    EXPECT_EQ(Between(unfinished.body, "seat_type_name\":\"", "\","), "一等座");
    EXPECT_EQ(Between(unfinished.body, "start_train_date_page\":\"", "\","), date + " 09:00");
    EXPECT_EQ(Between(unfinished.body, "ticket_status_name\":\"", "\","), "待支付");
    // lose_time is the order time plus the payment window, in China time.
    const std::string orderDate = Between(unfinished.body, "order_date\":\"", "\",");
    const std::string loseTime = Between(unfinished.body, "lose_time\":\"", "\",");
    // Both checks below rely on the form "YYYY-MM-DD hh:mm:ss", which is 19 characters: the first
    // ten are the date, and PlusMinutes scans the whole.
    ASSERT_EQ(orderDate.size(), 19u);
    EXPECT_EQ(orderDate.substr(0, 10), ChinaDate(std::chrono::system_clock::now()));
    EXPECT_EQ(loseTime, PlusMinutes(orderDate, 30));
    EXPECT_TRUE(Has(unfinished, R"(,"to_page":"db"})"));

    // A second order while this one is unpaid is refused.
    OrderAttempt again;
    // Only the date and the entry are filled in. The refusal comes at the submit step, before any
    // order page, token or key is needed.
    again.date = date;
    again.entry = EntryFields(Query(client, date).body, "G1");
    EXPECT_TRUE(Has(
        SubmitOrder(client, again),
        R"("status":false,"httpstatus":200,"messages":["您还有未处理的订单，请您到<a href=\"../queryOrder/initNoComplete\">[未完成订单]</a>进行处理!"])"));

    const HttpResult cancelled =
        client.Post("/otn/queryOrder/cancelNoCompleteMyOrder",
                    "sequence_no=" + orderId + "&cancel_flag=cancel_order");
    EXPECT_TRUE(Has(cancelled, R"("status":true,"httpstatus":200,"data":{"existError":"N"})"));
    // Cancelling puts the seat back at once: 7 becomes 8 again.
    EXPECT_EQ(sim->Seats("G1", date, "一等座"), 8);
    // With nothing left unpaid, the data holds to_page alone and the order list is absent rather
    // than empty.
    EXPECT_TRUE(Has(client.Post("/otn/queryOrder/queryMyOrderNoComplete", "_json_att="),
                    R"("data":{"to_page":"db"})"));
    // The cancelled order has left the unfinished list but must still be found in the history,
    // with the same number and a total of 1.
    const HttpResult history = client.Post(
        "/otn/queryOrder/queryMyOrder",
        "come_from_flag=my_order&pageIndex=0&pageSize=8&query_where=H&queryStartDate=" +
            AddDays(date, -10) + "&queryEndDate=" + date + "&queryType=1&sequeue_train_name=");
    EXPECT_TRUE(Has(history, R"("OrderDTODataList":[{"sequence_no":")" + orderId));
    EXPECT_TRUE(Has(history, R"("order_total_number":"1"})"));
}

TEST_F(OrderTest, OrderPageCarriesTheProgramsMarks) {
    Start();
    SimClient client = Client();
    ASSERT_TRUE(Login(client, "alice", "secret1"));
    OrderAttempt a;
    a.date = TravelDate();
    a.entry = EntryFields(Query(client, a.date).body, "G1");
    ASSERT_TRUE(Has(SubmitOrder(client, a), R"("status":true,"httpstatus":200,"data":"N")"));
    // LoadOrderPage also stores what it reads from the page in the attempt, which is where a.token
    // and a.leftTicketStr below come from.
    const HttpResult page = LoadOrderPage(client, a);
    EXPECT_EQ(a.token.size(), 32u);
    // The page hands back the entry's remaining-ticket token, text for text.
    EXPECT_EQ(a.leftTicketStr, a.entry[12]);
    // The first quoted train_date in the page is the compact date; the order's own is an object.
    EXPECT_EQ(Between(page.body, "'train_date':'", "',"), CompactDate(a.date));
    EXPECT_NE(page.body.find("'train_date':{'date':"), std::string::npos);
    // These comparisons check the order of the marks in the page. A reader that searches for one
    // mark and then reads on to the next gets the right piece only if they come in this order.
    EXPECT_LT(page.body.find("'cardTypes':["), page.body.find("'isAsync':'1'"));
    EXPECT_LT(page.body.find("'key_check_isChange':'"), page.body.find("'leftDetails':["));
    EXPECT_LT(page.body.find("'leftTicketStr':'"), page.body.find("'limitBuySeatTicketDTO':{"));
    EXPECT_LT(page.body.find("'orderRequestDTO':{"), page.body.find("'purpose_codes':'00'"));
    EXPECT_LT(page.body.find("'queryLeftTicketRequestDTO':{"),
              page.body.find("'tour_flag':'dc','train_location'"));
    EXPECT_NE(page.body.find("'train_location':'P2'};"), std::string::npos);
    EXPECT_NE(page.body.find("\\u5317\\u4EAC\\u5357"), std::string::npos);  // 北京南
    // Each page brings a new token.
    OrderAttempt second = a;
    // The second load works on a copy, so a keeps the first token for the comparison.
    LoadOrderPage(client, second);
    EXPECT_NE(second.token, a.token);
}

TEST_F(OrderTest, RefusalTexts) {
    Start();
    const std::string date = TravelDate();
    struct Case {
        const char* name;
        // A step carries an attempt as far as its case needs, spoils one thing on the way, and
        // returns the response in which the refusal is expected.
        std::function<HttpResult(SimClient&, OrderAttempt&)> step;
        const char* expected;
    };
    const Case cases[] = {
        {"stale secretStr",
         [](SimClient& c, OrderAttempt& a) {
             // One character of secretStr is swapped, to B if it was A and to A otherwise, so the
             // text is sure to change while its length stays the same.
             a.entry[0][40] = a.entry[0][40] == 'A' ? 'B' : 'A';
             return SubmitOrder(c, a);
         },
         R"("status":false,"httpstatus":200,"messages":["车票信息已过期，请重新查询最新车票信息"])"},
        {"wrong passenger",
         [this](SimClient& c, OrderAttempt& a) {
             SubmitOrder(c, a);
             LoadOrderPage(c, a);
             Passenger p = Alice();
             // The name stays right and only the ID number differs, so matching the name alone
             // would not be enough to refuse this.
             p.idNo = "110105198503122310";
             return CheckOrderInfo(c, a, p, "M");
         },
         R"("data":{"errMsg":"乘车人信息有误，请核对后重新提交","submitStatus":false})"},
        {"student ticket for an adult",
         [this](SimClient& c, OrderAttempt& a) {
             SubmitOrder(c, a);
             LoadOrderPage(c, a);
             // The last argument asks for ticket type 3, the student ticket, in a class that has
             // seats, so the type is what is refused.
             return CheckOrderInfo(c, a, Alice(), "M", "3");
         },
         R"("errMsg":"非学生旅客不能购买学生票","submitStatus":false)"},
        {"class the train lacks",
         [this](SimClient& c, OrderAttempt& a) {
             SubmitOrder(c, a);
             LoadOrderPage(c, a);
             return CheckOrderInfo(c, a, Alice(), "3");
         },
         R"("errMsg":"非法的订票请求！","submitStatus":false)"},
        {"sold out class",
         [this](SimClient& c, OrderAttempt& a) {
             SubmitOrder(c, a);
             LoadOrderPage(c, a);
             // The result of the check is dropped here: for a sold-out class the refusal is looked
             // for one step later, in Confirm.
             CheckOrderInfo(c, a, Alice(), "O");
             return Confirm(c, a);
         },
         R"("data":{"errMsg":"排队人数现已超过余票数，请您选择其他席别或车次。","submitStatus":false})"},
        {"changed key_check_isChange",
         [this](SimClient& c, OrderAttempt& a) {
             SubmitOrder(c, a);
             LoadOrderPage(c, a);
             CheckOrderInfo(c, a, Alice(), "M");
             // The check has already succeeded in producing this attempt's state, so altering the
             // key's first character touches nothing but the confirmation.
             a.keyCheck[0] = a.keyCheck[0] == 'A' ? 'B' : 'A';
             return Confirm(c, a);
         },
         R"("errMsg":"非法的订票请求！","submitStatus":false)"},
        {"old page token",
         [this](SimClient& c, OrderAttempt& a) {
             SubmitOrder(c, a);
             LoadOrderPage(c, a);
             // This stand-alone token has the usual 32 characters, so it is refused for its value
             // and not for its length.
             a.token = "0123456789abcdef0123456789abcdef";
             return CheckOrderInfo(c, a, Alice(), "M");
         },
         R"("errMsg":"系统忙，请稍后重试","submitStatus":false)"},
    };
    for (const Case& c : cases) {
        SimClient client = Client();
        // Each case logs in with a client of its own, so pages and tokens from one case are not
        // known to the next.
        ASSERT_TRUE(Login(client, "alice", "secret1"));
        OrderAttempt a;
        a.date = date;
        a.entry = EntryFields(Query(client, date).body, "G1");
        // The first case writes to entry[0][40], so a missing train must stop the test before any
        // step runs.
        ASSERT_EQ(a.entry.size(), 39u);
        const HttpResult r = c.step(client, a);
        EXPECT_TRUE(Has(r, c.expected)) << c.name << ": " << r.body;
    }
    // None of the refused attempts may leave an order behind, not even those that got as far as
    // Confirm.
    EXPECT_EQ(sim->Orders().size(), 0u);
}

TEST_F(OrderTest, OneOpenOrderPerAccountIsASwitch) {
    for (const bool rule : {true, false}) {
        SCOPED_TRACE(rule ? "the rule as it stands" : "the rule switched off");
        nlohmann::json file = TestScenario().ToJson();
        file["queueSeconds"] = 0;
        // The key is written only for the false run. The true run keeps whatever the scenario
        // itself holds, which tests the rule in its usual setting.
        if (!rule) file["oneOpenOrderPerAccount"] = false;
        // Start runs once per pass with that pass's scenario. The second pass counts down from 8
        // seats again, so the first pass's order has no effect on it.
        Start(Scenario::FromJson(file));
        SimClient client = Client();
        const OrderAttempt first = PrepareOrder(client, "alice", "secret1", Alice(0), "M");
        ASSERT_TRUE(Has(Confirm(client, first), R"("submitStatus":true)"));
        if (rule) {
            OrderAttempt again;
            again.date = TravelDate();
            again.entry = EntryFields(Query(client, again.date).body, "G1");
            EXPECT_TRUE(Has(SubmitOrder(client, again), "您还有未处理的订单"));
            EXPECT_EQ(sim->Orders().size(), 1u);
            continue;
        }
        // The second order goes through the same logged-in client but for the account's other
        // passenger, while the first is still unpaid.
        const OrderAttempt second = PrepareNextOrder(client, Alice(1), "M");
        ASSERT_TRUE(Has(Confirm(client, second), R"("submitStatus":true)"));
        // Two confirmed orders of one seat each leave 8 - 2 = 6.
        EXPECT_EQ(sim->Seats("G1", TravelDate(), "一等座"), 6);
        // Each page token's wait finds its own order.
        const std::string firstId = Between(WaitTime(client, first).body, "orderId\":\"", "\"");
        const std::string secondId = Between(WaitTime(client, second).body, "orderId\":\"", "\"");
        ASSERT_EQ(firstId.size(), 10u);
        ASSERT_EQ(secondId.size(), 10u);
        EXPECT_NE(firstId, secondId);
        const HttpResult open = client.Post("/otn/queryOrder/queryMyOrderNoComplete", "_json_att=");
        EXPECT_TRUE(Has(open, firstId) && Has(open, secondId)) << open.body;
        EXPECT_TRUE(Has(client.Post("/otn/queryOrder/cancelNoCompleteMyOrder",
                                    "sequence_no=" + secondId + "&cancel_flag=cancel_order"),
                        R"("existError":"N")"));
        // Only the second order was cancelled, so the list must drop that number and keep the
        // first.
        const HttpResult left = client.Post("/otn/queryOrder/queryMyOrderNoComplete", "_json_att=");
        EXPECT_TRUE(Has(left, firstId) && !Has(left, secondId)) << left.body;
    }
}

TEST_F(OrderTest, GetQueueCountShowsStandingWithSeats) {
    Scenario scenario = TestScenario();
    // The two counts are unlike each other, so the answer shows which is which: seated tickets
    // come first, then a comma, then standing ones. For first class, WholeFlowForOneSeat sees a
    // single number instead.
    scenario.trains[0].seats["二等座"] = 463;
    scenario.trains[0].seats["无座"] = 85;
    Start(scenario);
    SimClient client = Client();
    const OrderAttempt a = PrepareOrder(client, "alice", "secret1", Alice(), "O");
    EXPECT_TRUE(Has(QueueCount(client, a, "O"), R"("ticket":"463,85")"));
}

TEST_F(OrderTest, UnpaidOrderExpiresAndItsSeatReturns) {
    Scenario scenario = TestScenario();
    // With no queue time the first WaitTime already gives the order, so the test's only waiting is
    // for the one-second payment window.
    scenario.queueSeconds = 0;
    scenario.paySeconds = 1;
    Start(scenario);
    SimClient client = Client();
    const std::string date = TravelDate();
    const OrderAttempt a = PrepareOrder(client, "alice", "secret1", Alice(), "M");
    ASSERT_TRUE(Has(Confirm(client, a), R"("submitStatus":true)"));
    EXPECT_TRUE(Has(WaitTime(client, a), R"("waitTime":-1,)"));
    EXPECT_EQ(sim->Seats("G1", date, "一等座"), 7);
    EXPECT_TRUE(
        Has(client.Post("/otn/queryOrder/queryMyOrderNoComplete", "_json_att="), "orderDBList"));
    // 1200 ms is longer than the one second allowed for payment. The seat count is read next,
    // before any further request from the client, so the seat's return does not depend on one.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(sim->Seats("G1", date, "一等座"), 8);
    EXPECT_TRUE(Has(client.Post("/otn/queryOrder/queryMyOrderNoComplete", "_json_att="),
                    R"("data":{"to_page":"db"})"));
    // An expired order is kept with its state changed; it disappears from the client's unfinished
    // list but not from the simulator's own.
    EXPECT_EQ(sim->Orders().at(0).at("state"), "expired");
}

TEST_F(OrderTest, QueueRefusalEndsWithMinusTwo) {
    Scenario scenario = TestScenario();
    scenario.queueSeconds = 0;
    scenario.queueRefusal = "出票失败，本次购票与其他订单行程冲突";
    Start(scenario);
    SimClient client = Client();
    const OrderAttempt a = PrepareOrder(client, "alice", "secret1", Alice(), "M");
    // The confirmation still succeeds. A refusal by the queue only shows up in the wait that
    // follows.
    ASSERT_TRUE(Has(Confirm(client, a), R"("submitStatus":true)"));
    const HttpResult wait = WaitTime(client, a);
    // This completes the three values of waitTime: -100 while queued, -1 when the order is made,
    // and -2 when the queue turns it down, with the reason in msg and no order number.
    EXPECT_TRUE(Has(wait, R"("waitTime":-2,)")) << wait.body;
    EXPECT_TRUE(Has(wait, R"("errorcode":"0","msg":"出票失败，本次购票与其他订单行程冲突")"));
    EXPECT_TRUE(Has(wait, R"("orderId":null)"));
    // The seat taken at confirmation has been given back, so the count is 8 and not 7.
    EXPECT_EQ(sim->Seats("G1", TravelDate(), "一等座"), 8);
}

TEST_F(OrderTest, TooManyCancellationsStopOrdersForTheDay) {
    Scenario scenario = TestScenario();
    scenario.queueSeconds = 0;
    // With a limit of 1, the single cancellation below is enough to block the account.
    scenario.maxCancelsPerDay = 1;
    Start(scenario);
    SimClient client = Client();
    const OrderAttempt a = PrepareOrder(client, "alice", "secret1", Alice(), "M");
    ASSERT_TRUE(Has(Confirm(client, a), R"("submitStatus":true)"));
    const std::string orderId = Between(WaitTime(client, a).body, "orderId\":\"", "\"");
    ASSERT_TRUE(Has(client.Post("/otn/queryOrder/cancelNoCompleteMyOrder",
                                "sequence_no=" + orderId + "&cancel_flag=cancel_order"),
                    R"("existError":"N")"));
    OrderAttempt b;
    b.date = TravelDate();
    b.entry = EntryFields(Query(client, b.date).body, "G1");
    SubmitOrder(client, b);
    LoadOrderPage(client, b);
    // The unpaid-order rule does not apply, since the first order was cancelled. The attempt
    // therefore reaches this step, and it is here that the cancellation count is refused.
    const HttpResult refused = CheckOrderInfo(client, b, Alice(), "M");
    EXPECT_TRUE(Has(refused, "对不起，由于您取消次数过多，今日将不能继续受理您的订票请求。" +
                                 ChinaMonthDayTomorrow(std::chrono::system_clock::now()) +
                                 "您可继续使用订票功能。"))
        << refused.body;
}

}  // namespace
}  // namespace railsim::test
