// The account's order list (queryMyOrder) read into one row per ticket, and the unpaid-order
// list (queryMyOrderNoComplete) read for the order a grab task looks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/answer_parsers.h"
#include "service/order_presence.h"

namespace railgrab {
namespace {

// One ticket in the service's shape, with the fields a row shows.
std::string Ticket(const std::string& seq, const std::string& train, const std::string& name,
                   const std::string& seat, const std::string& state) {
    // The arguments are pasted into the JSON as they are, so a value with a quote must arrive
    // already escaped, as in the EscapedName case. The order of the keys matters to the cut
    // answers: train, passenger, sequence_no and train_date come before seat_name and
    // ticket_status_name. The day of travel is 2019-02-01 in every ticket.
    return R"({"stationTrainDTO":{"trainDTO":{"train_no":"24000000G10I"},"station_train_code":")" +
           train +
           R"(","from_station_telecode":"VNP","from_station_name":"北京南","start_time":"1970-01-01 09:00:00","to_station_telecode":"AOH","to_station_name":"上海虹桥","arrive_time":"1970-01-01 13:28:00","distance":"1318"},"passengerDTO":{"passenger_name":")" +
           name +
           R"(","passenger_id_type_code":"1","passenger_id_type_name":"中国居民身份证","passenger_id_no":"1101051985****2316","total_times":"98"},"ticket_no":"E1","sequence_no":")" +
           seq +
           R"(","batch_no":"1","train_date":"2019-02-01 00:00:00","coach_no":"05","coach_name":"05","seat_no":"09A","seat_name":")" +
           seat +
           R"(","seat_flag":"0","seat_type_code":"O","seat_type_name":"二等座","ticket_type_code":"1","ticket_type_name":"成人票","reserve_time":"2019-01-05 13:50:31","limit_time":"2019-01-05 13:50:31","lose_time":"2019-01-05 14:20:31","pay_limit_time":"2019-01-05 14:20:31","ticket_price":55300,"ticket_status_name":")" +
           state +
           R"(","cancel_flag":"N","start_train_date_page":"2019-02-01 09:00","str_ticket_price_page":"553.0","start_time_page":"09:00","arrive_time_page":"13:28"})";
}

// The order date stands only here, outside the tickets, so each row has to take it from the order
// around its ticket. ticket_totalnum stays 1 however many tickets are passed, so it does not give
// the number of rows.
std::string Order(const std::string& seq, const std::string& date,
                  const std::vector<std::string>& tickets) {
    std::string list;
    // A comma goes before each ticket but the first, and an empty `tickets` leaves "[]".
    for (const std::string& t : tickets) list += (list.empty() ? "" : ",") + t;
    return R"({"sequence_no":")" + seq + R"(","order_date":")" + date +
           R"(","ticket_totalnum":1,"ticket_price_all":55300,"cancel_flag":"N","tickets":[)" +
           list +
           R"(],"reserve_flag_query":"p","start_train_date_page":"2019-02-01 09:00","ticket_total_price_page":"553.0"})";
}

std::string Answer(const std::vector<std::string>& orders) {
    std::string list;
    for (const std::string& o : orders) list += (list.empty() ? "" : ",") + o;
    return R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,"data":{"OrderDTODataList":[)" +
           list + R"(],"order_total_number":")" + std::to_string(orders.size()) +
           R"("},"messages":[],"validateMessages":{}})";
}

// The answer up to `mark`, as a connection that broke there leaves it.
std::string CutBefore(const std::string& text, const std::string& mark) {
    // The cut falls at the first place where `mark` occurs. If it does not occur at all, find
    // returns npos and the text comes back whole, so a mistyped mark would leave the answer uncut.
    return text.substr(0, text.find(mark));
}

struct ListCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters and digits.
    const char* name;
    std::string answer;
    StepResult result;
    std::vector<std::string> rows;  // sequence|order date|train|passenger|seat|state per row
};

// An empty field still keeps its bars: a row without seat and state ends in "王建国||", so a value
// that slipped into the wrong column shows up in the comparison.
std::string RowText(const FinishedOrderRecord& o) {
    return o.sequenceNo + "|" + o.orderDate + "|" + o.trainCode + "|" + o.passengerName + "|" +
           o.seatName + "|" + o.state;
}

class OrderListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(OrderListTest, OneRowPerTicketWithItsOrdersDate) {
    const ListCase& c = GetParam();
    std::vector<FinishedOrderRecord> orders;
    // The whole result is compared, message included, so a refusal must also carry the service's
    // own text. The rows below are checked after failures too, where none may have been added.
    EXPECT_EQ(c.result, ParseOrderList(c.answer, orders));
    std::vector<std::string> rows;
    for (const FinishedOrderRecord& o : orders) rows.push_back(RowText(o));
    EXPECT_EQ(c.rows, rows);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OrderListTest,
    ::testing::Values(
        ListCase{"OneOrder",
                 Answer({Order("E538737298", "2019-01-05 13:50:31",
                               {Ticket("E538737298", "G1", "李秀英", "09A号", "已支付")})}),
                 StepOk(),
                 {"E538737298|2019-01-05 13:50:31|G1|李秀英|09A号|已支付"}},
        ListCase{"TwoOrdersOneWithTwoTickets",
                 Answer({Order("E1", "2019-01-05 10:00:00",
                               {Ticket("E1", "G1", "王建国", "01A号", "已支付"),
                                Ticket("E1", "G1", "李秀英", "01B号", "已支付")}),
                         Order("E2", "2019-01-06 11:00:00",
                               {Ticket("E2", "G5", "陈思雨", "12F号", "已取消")})}),
                 StepOk(),
                 {"E1|2019-01-05 10:00:00|G1|王建国|01A号|已支付",
                  "E1|2019-01-05 10:00:00|G1|李秀英|01B号|已支付",
                  "E2|2019-01-06 11:00:00|G5|陈思雨|12F号|已取消"}},
        // A ticket without a seat must not take the next order's: each row reads its own
        // ticket only.
        ListCase{
            "MissingFieldStaysEmpty",
            Answer(
                {Order(
                     "E1", "2019-01-05 10:00:00",
                     {R"({"stationTrainDTO":{"station_train_code":"G1"},"passengerDTO":{"passenger_name":"王建国"},"sequence_no":"E1"})"}),
                 Order("E2", "2019-01-06 11:00:00",
                       {Ticket("E2", "G5", "陈思雨", "12F号", "已支付")})}),
            StepOk(),
            {"E1|2019-01-05 10:00:00|G1|王建国||",
             "E2|2019-01-06 11:00:00|G5|陈思雨|12F号|已支付"}},
        ListCase{"EscapedName",
                 Answer({Order("E1", "2019-01-05 10:00:00",
                               {Ticket("E1", "G1", R"(\u738b\"x\")", "01A号", "已支付")})}),
                 StepOk(),
                 {"E1|2019-01-05 10:00:00|G1|王\"x\"|01A号|已支付"}},
        ListCase{"EmptyList", Answer({}), StepOk(), {}},
        ListCase{
            "NotLoggedIn",
            R"({"validateMessagesShowId":"_validatorMessage","status":false,"httpstatus":200,"messages":["用户未登录"],"validateMessages":{}})",
            StepRefused("用户未登录"),
            {}},
        ListCase{"ErrorPage",
                 "<html><body>error</body></html>",
                 StepResult{StepOutcome::kUnreadable, {}},
                 {}},
        ListCase{"CutShort",
                 CutBefore(Answer({Order("E1", "2019-01-05 10:00:00",
                                         {Ticket("E1", "G1", "王建国", "01A号", "已支付")})}),
                           "\"batch_no\""),
                 StepOk(),
                 {"E1|2019-01-05 10:00:00|G1|王建国||"}}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// Covers the fields that RowText leaves out.
TEST(OrderList, RowFieldsComeFromTheirKeys) {
    std::vector<FinishedOrderRecord> orders;
    ASSERT_EQ(StepOk(),
              ParseOrderList(Answer({Order("E1", "2019-01-05 10:00:00",
                                           {Ticket("E1", "G1", "王建国", "01A号", "已支付")})}),
                             orders));
    ASSERT_EQ(1u, orders.size());
    const FinishedOrderRecord& o = orders[0];
    // Taken from the ticket's start_train_date_page, with the departure time; train_date would
    // give "2019-02-01 00:00:00".
    EXPECT_EQ("2019-02-01 09:00", o.trainDate);
    EXPECT_EQ("北京南", o.fromStation);
    EXPECT_EQ("上海虹桥", o.toStation);
    EXPECT_EQ("二等座", o.seatClass);
    // coach_no and coach_name are both "05" in the test ticket, so this does not tell which of
    // them was read.
    EXPECT_EQ("05", o.coachName);
    // The text of str_ticket_price_page, not the number 55300 in ticket_price.
    EXPECT_EQ("553.0", o.price);
}

// The unpaid-order list's envelope around `data`.
std::string UnpaidAnswer(const std::string& data) {
    // `data` is pasted without quotes, so it must be a complete JSON value of its own.
    return R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,"data":)" +
           data + R"(,"messages":[],"validateMessages":{}})";
}

// Orders have the same shape as in the finished list but stand under orderDBList instead of
// OrderDTODataList.
std::string UnpaidList(const std::vector<std::string>& orders) {
    std::string list;
    for (const std::string& o : orders) list += (list.empty() ? "" : ",") + o;
    return UnpaidAnswer(R"({"orderDBList":[)" + list + R"(],"to_page":"db"})");
}

// An order still in the service's queue, as the list shows it then.
std::string QueuedAnswer(const std::string& train, const std::string& date,
                         const std::string& name) {
    // A queued order has other keys than a listed one: stationTrainCode, trainDate and
    // passengerName in place of station_train_code, train_date and passenger_name, and no sequence
    // number. The date carries a time, so a wanted "2019-02-01" has to match "2019-02-01 00:00:00"
    // by its day.
    return UnpaidAnswer(
        R"({"orderCacheDTO":{"requestId":1,"userId":0,"number":1,"tourFlag":"dc","trainDate":")" +
        date + R"( 00:00:00","stationTrainCode":")" + train +
        R"(","status":1,"waitTime":1,"tickets":[{"seatTypeName":"二等座","passengerName":")" +
        name + R"(","seatTypeCode":"O"}],"array_passser_name_page":[")" + name +
        R"("]},"to_page":"cache"})");
}

// kAbsent is a firm statement that no such order stands, so it needs an answer that is complete
// and readable. Whatever falls short of that is kUnknown, even if the part that arrived seems to
// settle the question.
TEST(OrderPresence, TheOrderOfTheTrainDateAndPassengerIsFoundOnlyInAWholeAnswer) {
    // The date is the day of travel. The order dates in the answers below are in January and must
    // not be matched against it.
    const WantedOrder wanted{"G1", "2019-02-01", "王建国"};
    const std::string unpaid = UnpaidList(
        {Order("E1", "2019-01-05 13:50:31", {Ticket("E1", "G1", "王建国", "01A号", "待支付")})});
    struct Case {
        const char* name;
        std::string answer;
        OrderPresence presence;
    };
    // Train and passenger must match within one ticket: "listed among others" also holds 王建国 on G5
    // and 李秀英 on G1, and neither counts. The train code is compared whole, so G11 is not G1. In
    // "cut inside the order" the matching train, passenger and date have all arrived, yet the
    // result is kUnknown because the JSON never closes. A true status is not enough either: the
    // busy answer has no data, whereas "no order" has data without an order in it.
    const Case cases[] = {
        {"listed", unpaid, OrderPresence::kListed},
        {"listed among others",
         UnpaidList({Order("E2", "2019-01-05 13:50:31",
                           {Ticket("E2", "G5", "王建国", "02A号", "待支付"),
                            Ticket("E2", "G1", "李秀英", "02B号", "待支付")}),
                     Order("E1", "2019-01-05 13:51:31",
                           {Ticket("E1", "G1", "王建国", "01A号", "待支付")})}),
         OrderPresence::kListed},
        {"other passenger",
         UnpaidList({Order("E1", "2019-01-05 13:50:31",
                           {Ticket("E1", "G1", "李秀英", "01A号", "待支付")})}),
         OrderPresence::kAbsent},
        {"other train",
         UnpaidList({Order("E1", "2019-01-05 13:50:31",
                           {Ticket("E1", "G11", "王建国", "01A号", "待支付")})}),
         OrderPresence::kAbsent},
        {"other day", unpaid, OrderPresence::kAbsent},
        {"queued", QueuedAnswer("G1", "2019-02-01", "王建国"), OrderPresence::kQueued},
        {"other queued", QueuedAnswer("G1", "2019-02-01", "李秀英"), OrderPresence::kAbsent},
        {"no order", UnpaidAnswer(R"({"to_page":"db"})"), OrderPresence::kAbsent},
        // Nothing to go by: an order may stand in what is missing.
        {"cut short", CutBefore(unpaid, "{\"stationTrainDTO\""), OrderPresence::kUnknown},
        {"cut inside the order", CutBefore(unpaid, "\"start_train_date_page\""),
         OrderPresence::kUnknown},
        {"junk after", UnpaidAnswer(R"({"to_page":"db"})") + "junk", OrderPresence::kUnknown},
        {"half and junk", unpaid.substr(0, unpaid.size() / 2) + "junk", OrderPresence::kUnknown},
        {"not logged in",
         R"({"validateMessagesShowId":"_validatorMessage","status":false,"httpstatus":200,"messages":["用户未登录"],"validateMessages":{}})",
         OrderPresence::kUnknown},
        {"busy with status true",
         R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,"messages":["系统忙，请稍后重试"],"validateMessages":{}})",
         OrderPresence::kUnknown},
        {"error page", "<html><body>error</body></html>", OrderPresence::kUnknown},
        {"empty", "", OrderPresence::kUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ticket cannot vary the day of travel, so this case keeps the answer and asks for the day
        // after. It is picked out by its name: renamed only in the table, it would ask for
        // `wanted` and get kListed.
        const WantedOrder asked =
            std::string(c.name) == "other day" ? WantedOrder{"G1", "2019-02-02", "王建国"} : wanted;
        EXPECT_EQ(ReadOrderPresence(c.answer, asked), c.presence);
    }
}

}  // namespace
}  // namespace railgrab
