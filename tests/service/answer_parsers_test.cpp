/*
 * Pins down how the service's answers become records and step results, from the train list through
 * passengers, order page, queue and cancellation to message texts and the proxy list. Each test
 * passes answers as plain text to a parser or judge and compares the return value and any output
 * arguments. Several keep their answers in a table and print the text on a mismatch, which
 * identifies the row. Only the train list tests share an object, the client whose stations they
 * look codes up in.
 */
#include "service/answer_parsers.h"

#include <gtest/gtest.h>

#include "service/service_client.h"
#include "service/text_scan.h"
#include "train_entries.h"

namespace railgrab {
namespace {

using testing::EntrySpec;
using testing::MakeEntry;
using testing::TicketAnswer;

class TrainAnswerTest : public ::testing::Test {
  protected:
    // Built on the first call and kept until the process ends, so tests see the same station list
    // and must not change it.
    static ServiceClient& Client() {
        static ServiceClient client(ServiceSettings{});
        return client;
    }
    // Each call starts from an empty list. A test that leaves out `result` learns of a failure
    // only from the missing trains.
    std::vector<TrainRecord> Parse(const std::string& answer, StepResult* result = nullptr) {
        std::vector<TrainRecord> trains;
        const StepResult r = ParseTrainRecords(answer, Client().Stations,
                                               BuildTelecodeIndex(Client().Stations), trains);
        if (result) *result = r;
        return trains;
    }
};

TEST_F(TrainAnswerTest, ThreeEntriesGiveThreeRecordsInAnswerOrder) {
    const std::string answer = TicketAnswer(
        {MakeEntry({.code = "G1"}), MakeEntry({.code = "D5"}), MakeEntry({.code = "K9"})});
    // The extractor sees the "," between the entries as items of their own.
    std::vector<std::string> items;
    // The text searched for is 9 characters long, so `list` is the index of the first entry's
    // opening quote. The view ends just before the bracket that closes the list.
    const std::size_t list = answer.find("result\":[") + 9;
    ForEachQuotedItem(std::string_view(answer).substr(list, answer.find("]}") - list),
                      [&](std::string_view item) {
                          items.emplace_back(item);
                          return true;
                      });
    // Three entries and two separators make five items: a comma lies between one entry's closing
    // quote and the next one's opening quote, hence indexes 1 and 3.
    EXPECT_EQ(5u, items.size());
    EXPECT_EQ(",", items[1]);
    EXPECT_EQ(",", items[3]);

    StepResult result;
    const std::vector<TrainRecord> trains = Parse(answer, &result);
    EXPECT_EQ(StepOk(), result);
    ASSERT_EQ(3u, trains.size());
    EXPECT_EQ("G1", trains[0].TrainCode);
    EXPECT_EQ("D5", trains[1].TrainCode);
    EXPECT_EQ("K9", trains[2].TrainCode);
}

// The filler values name their position, f29 at 29 and so on, so a seat read from a neighbouring
// position shows up as the wrong number.
TEST_F(TrainAnswerTest, FieldsComeFromTheirPositions) {
    const std::vector<TrainRecord> trains =
        Parse(TicketAnswer({MakeEntry({.from = "VNP", .to = "XYZ"})}));
    ASSERT_EQ(1u, trains.size());
    const TrainRecord& t = trains[0];
    EXPECT_EQ("24000000G10I", t.TrainNo);
    EXPECT_EQ("09:00", t.DepartTime);
    EXPECT_EQ("13:28", t.ArriveTime);
    EXPECT_EQ("北京南", t.FromStationName);  // known code: the station's name
    EXPECT_EQ("VNP", t.FromTelecode);
    EXPECT_EQ("XYZ", t.ToStationName);  // unknown code stays in the name field
    EXPECT_EQ("XYZ", t.ToTelecode);
    EXPECT_EQ("04:28", t.Duration);
    EXPECT_EQ("Y", t.CanBuy);
    EXPECT_EQ("LEFTG1", t.LeftTicketStr);
    EXPECT_EQ("无", t.BusinessSeat);
    EXPECT_EQ("8", t.FirstClassSeat);
    EXPECT_EQ("有", t.SecondClassSeat);
    EXPECT_EQ("f29", t.HardSeat);
    EXPECT_EQ("f28", t.HardSleeper);
    EXPECT_EQ("f26", t.NoSeat);
    EXPECT_EQ("f25", t.ExtraClass25);
    EXPECT_EQ("f24", t.SoftSeat);
    EXPECT_EQ("f23", t.SoftSleeper);
    EXPECT_EQ("f21", t.PremiumSoftSleeper);  // 20 is 观光座
    EXPECT_EQ("f22", t.OtherClass);
    // Expected still percent-encoded: %2B has not become a plus sign. Whoever uses the value must
    // not encode it again unawares.
    EXPECT_EQ("SECRET%2Bx%0A", t.SecretStr);
    EXPECT_EQ("P2", t.TrainLocation);
}

// With the short entry between two whole ones, the test shows that it leaves no blank record: K9
// moves up to index 1.
TEST_F(TrainAnswerTest, ShortEntryIsSkippedAndTheRestStillRead) {
    std::string shortEntry = MakeEntry({.code = "Z2"});
    // Cuts at the bar before f20, so positions 0 to 19 remain and the seat fields from 21 up are
    // gone.
    shortEntry.resize(shortEntry.find("|f20|"));  // 20 fields
    const std::vector<TrainRecord> trains =
        Parse(TicketAnswer({MakeEntry({.code = "G1"}), shortEntry, MakeEntry({.code = "K9"})}));
    ASSERT_EQ(2u, trains.size());
    EXPECT_EQ("G1", trains[0].TrainCode);
    EXPECT_EQ("K9", trains[1].TrainCode);
}

// An empty list is a query without trains; an answer without a list is a failure, not one.
TEST_F(TrainAnswerTest, RefusedEmptyAndUnreadableAnswers) {
    // A refusal needs a message here: the row with status false and c_url but no messages is
    // unreadable, not refused. Only the empty list gives StepOk.
    const std::pair<std::string, StepResult> cases[] = {
        {R"({"status":false,"messages":["非法请求"],"validateMessages":{}})",
         StepRefused("非法请求")},
        {TicketAnswer({}), StepOk()},
        {"", StepResult{StepOutcome::kUnreadable, {}}},
        {R"({"status":false,"c_url":"leftTicket/query","c_name":"CLeftTicketUrl"})",
         StepResult{StepOutcome::kUnreadable, {}}},
        {"<html><body>error</body></html>", StepResult{StepOutcome::kUnreadable, {}}},
        // Cut off inside the list: its end never comes.
        {TicketAnswer({MakeEntry({})}).substr(0, 120), StepResult{StepOutcome::kUnreadable, {}}},
    };
    for (const auto& [answer, expected] : cases) {
        StepResult result;
        // No row yields a train, the successful one included, so a caller must look at the result
        // to tell an empty day from a failed query.
        EXPECT_TRUE(Parse(answer, &result).empty()) << answer;
        EXPECT_EQ(expected, result) << answer;
    }
}

// `entries` keeps the answer's order and `wanted` the trip's; the expected records follow
// `wanted`.
struct GrabCase {
    // Also becomes the end of the generated test name, so keep it unique and made of letters and
    // digits.
    const char* name;
    std::vector<std::string> entries;
    std::vector<std::string> wanted;
    GrabParseOutcome outcome;
    std::string trainNos;  // of the records given, in their order, each followed by ","
};

class GrabTrainTest : public ::testing::TestWithParam<GrabCase> {};

// Joins the train numbers into one string, so a single comparison checks which trains were picked,
// how many and in what order.
TEST_P(GrabTrainTest, PicksTheEntriesWhoseCodesEqual) {
    const GrabCase& c = GetParam();
    // A blank record left behind would put a lone comma into `trainNos`, so the NotFound rows,
    // which expect an empty string, also check that the list is emptied.
    std::vector<TrainRecord> trains(1);  // replaced, not appended to
    std::string message;
    EXPECT_EQ(c.outcome, ParseGrabTrains(TicketAnswer(c.entries), c.wanted, trains, message));
    std::string trainNos;
    for (const TrainRecord& train : trains) trainNos += train.TrainNo + ",";
    EXPECT_EQ(c.trainNos, trainNos);
}

// Codes must match whole: wanting G1 picks neither G123 nor the train whose token holds abcG1xyz.
// With G5, G123, G1, G3 in the answer and G3, G1, G5 wanted, the result is N3, N1, N5. Of two
// entries with one code the first counts, and one match is enough for Found.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrabTrainTest,
    ::testing::Values(
        GrabCase{"G123BeforeG1",
                 {MakeEntry({.code = "G123", .trainNo = "N123"}),
                  MakeEntry({.code = "G1", .trainNo = "N1"})},
                 {"G1"},
                 GrabParseOutcome::Found,
                 "N1,"},
        GrabCase{"CodeInsideAnotherTrainsToken",
                 {MakeEntry({.code = "D7", .trainNo = "N7", .secret = "abcG1xyz"}),
                  MakeEntry({.code = "G1", .trainNo = "N1"})},
                 {"G1"},
                 GrabParseOutcome::Found,
                 "N1,"},
        GrabCase{"OnlyLongerCodes",
                 {MakeEntry({.code = "G123", .trainNo = "N123"})},
                 {"G1"},
                 GrabParseOutcome::NotFound,
                 ""},
        GrabCase{"FirstOfTwoEqual",
                 {MakeEntry({.code = "G1", .trainNo = "first"}),
                  MakeEntry({.code = "G1", .trainNo = "second"})},
                 {"G1"},
                 GrabParseOutcome::Found,
                 "first,"},
        GrabCase{"NoEntries", {}, {"G1"}, GrabParseOutcome::NotFound, ""},
        // Several trains from one answer, in the trip's order whatever the answer's.
        GrabCase{"TripOrderNotAnswerOrder",
                 {MakeEntry({.code = "G5", .trainNo = "N5"}),
                  MakeEntry({.code = "G123", .trainNo = "N123"}),
                  MakeEntry({.code = "G1", .trainNo = "N1"}),
                  MakeEntry({.code = "G3", .trainNo = "N3"})},
                 {"G3", "G1", "G5"},
                 GrabParseOutcome::Found,
                 "N3,N1,N5,"},
        GrabCase{"TrainsTheAnswerLacksAreLeftOut",
                 {MakeEntry({.code = "G3", .trainNo = "N3"}),
                  MakeEntry({.code = "G3", .trainNo = "again"})},
                 {"G1", "G3", "G5"},
                 GrabParseOutcome::Found,
                 "N3,"},
        GrabCase{"NoWantedTrain", {MakeEntry({.code = "G3"})}, {}, GrabParseOutcome::NotFound, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A message instead of a list is an outcome apart from NotFound. It hands the text to the caller
// and empties the list, so old trains don't survive it.
TEST(GrabTrain, MessageAnswerGivesNoRecord) {
    std::vector<TrainRecord> trains(1);
    std::string message;
    const std::vector<std::string> wanted = {"G1"};
    EXPECT_EQ(GrabParseOutcome::Message,
              ParseGrabTrains(R"({"messages":["网络可能存在问题，请您重试一下！"]})", wanted,
                              trains, message));
    EXPECT_EQ("网络可能存在问题，请您重试一下！", message);
    EXPECT_TRUE(trains.empty());
}

// The service's passenger answer shape: keys in its order, all on one line.
std::string PassengerObject(const std::string& name, const std::string& idNo,
                            const std::string& mobile) {
    // The three values go in without JSON escaping, so a quote or backslash in one of them would
    // break the object.
    return R"({"code":"1","passenger_name":")" + name +
           R"(","sex_code":"M","sex_name":"男","born_date":"1990-01-01 00:00:00","country_code":"CN",)"
           R"("passenger_id_type_code":"1","passenger_id_type_name":"中国居民身份证","passenger_id_no":")" +
           idNo +
           R"(","passenger_type":"1","passenger_flag":"0","passenger_type_name":"成人","mobile_no":")" +
           mobile +
           R"(","phone_no":"","email":"a@b.c","address":"","postalcode":"","first_letter":"","recordCount":"3","total_times":"99","index_id":"0","gat_born_date":"","gat_valid_date_start":"","gat_valid_date_end":"","gat_version":""})";
}

// Puts a comma before each object but the first. `messages` is present but empty, which must not
// count as a refusal, and other lists of quoted strings come before normal_passengers.
std::string PassengerAnswer(const std::vector<std::string>& objects) {
    std::string list;
    for (std::size_t i = 0; i < objects.size(); ++i) list += (i ? "," : "") + objects[i];
    return R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,"data":{"notify_for_gat":"","isExist":true,"exMsg":"","two_isOpenClick":["93","95","97","99"],"other_isOpenClick":["91","93","98","99","95","97"],"normal_passengers":[)" +
           list + R"(]},"messages":[],"validateMessages":{}})";
}

TEST(Passengers, TwoAndThreePassengersInAnswerOrder) {
    for (const int count : {2, 3}) {
        std::vector<std::string> objects;
        for (int i = 0; i < count; ++i) {
            // The values differ by passenger, so a field taken from a neighbour is noticed: number
            // 1 is 乘客1, ID1, 13800000001.
            objects.push_back(PassengerObject("乘客" + std::to_string(i), "ID" + std::to_string(i),
                                              "1380000000" + std::to_string(i)));
        }
        std::vector<PassengerRecord> passengers(1);  // appended to, not cleared
        EXPECT_EQ(StepOk(), ParsePassengers(PassengerAnswer(objects), passengers));
        ASSERT_EQ(static_cast<std::size_t>(count) + 1, passengers.size());
        for (int i = 0; i < count; ++i) {
            // Index 0 is the record that was there before the call, so passenger i sits at i + 1.
            const PassengerRecord& p = passengers[static_cast<std::size_t>(i) + 1];
            EXPECT_EQ("乘客" + std::to_string(i), p.passenger_name);
            EXPECT_EQ("男", p.sex_name);
            EXPECT_EQ("1", p.passenger_type);
            EXPECT_EQ("成人", p.passenger_type_name);
            EXPECT_EQ("1", p.passenger_id_type_code);
            EXPECT_EQ("中国居民身份证", p.passenger_id_type_name);
            EXPECT_EQ("ID" + std::to_string(i), p.passenger_id_no);
            EXPECT_EQ("1380000000" + std::to_string(i), p.mobile_no);
        }
    }
}

// The search for each passenger has a bounded amount of work. A long list of real shape stays
// well inside it; a tail that almost fits (names without the rest of their fields, which sends
// the lazy groups into endless backtracking) ends the search there and keeps what came before.
TEST(Passengers, BoundedSearchReadsLongListsAndStopsOnAnAlmostFittingTail) {
    std::vector<std::string> objects;
    for (int i = 0; i < 200; ++i) {
        // The padding alone makes 60,000 characters (200 times 300), so the list is long in text
        // as well as in entries.
        objects.push_back(PassengerObject("乘客" + std::to_string(i) + std::string(300, 'x'),
                                          "ID" + std::to_string(i), "138"));
    }
    std::vector<PassengerRecord> passengers;
    EXPECT_EQ(StepOk(), ParsePassengers(PassengerAnswer(objects), passengers));
    ASSERT_EQ(200u, passengers.size());
    EXPECT_EQ("ID199", passengers.back().passenger_id_no);

    std::string tail;
    // Each piece has a name and a sex but none of the later fields. At 34 characters apiece, the
    // tail comes to 102,000 characters.
    for (int i = 0; i < 3000; ++i) tail += R"(passenger_name":"a",sex_name":"b",)";
    // ParsePassengers appends, so without this the 200 earlier records would be counted below.
    passengers.clear();
    // The result is StepOk although the search gives up in the tail, so a caller isn't told that
    // the text went on.
    EXPECT_EQ(StepOk(), ParsePassengers(PassengerAnswer({PassengerObject("甲", "ID1", "1"),
                                                         PassengerObject("乙", "ID2", "2")}) +
                                            tail,
                                        passengers));
    ASSERT_EQ(2u, passengers.size());
    EXPECT_EQ("乙", passengers[1].passenger_name);
}

TEST(Passengers, MessageAnswerLeavesTheList) {
    std::vector<PassengerRecord> passengers(2);
    EXPECT_EQ(StepRefused("系统忙，请稍后重试"),
              ParsePassengers(R"({"status":true,"messages":["系统忙，请稍后重试"]})", passengers));
    EXPECT_EQ(2u, passengers.size());
    // An empty answer is a success without new passengers here, whereas ParseTrainRecords calls it
    // unreadable. Only the unchanged size of the list shows it.
    EXPECT_EQ(StepOk(), ParsePassengers("", passengers));
    EXPECT_EQ(2u, passengers.size());
}

TEST(OrderPage, ValuesAndMissingLeftTicket) {
    // train_date occurs twice: as an object with milliseconds in orderRequestDTO, which is the one
    // wanted, and as the text 20190201 further on. 1548950400000 is midnight on 1 February 2019 at
    // UTC+8, so both name the same day.
    const std::string page =
        "<script>var globalRepeatSubmitToken = '0123456789abcdef0123456789abcdef';</script>\n"
        "var ticketInfoForPassengerForm={'cardTypes':[],'isAsync':'1','key_check_isChange':'"
        "ABCDEF0123','leftDetails':['x'],'leftTicketStr':'L%2Bt','limitBuySeatTicketDTO':{},"
        "'orderRequestDTO':{'train_date':{'date':1,'time':1548950400000}},"
        "'queryLeftTicketRequestDTO':{'train_date':'20190201','x':'y'},'tour_flag':'dc'};";
    const OrderPageValues v = ParseOrderPage(page);
    EXPECT_EQ("0123456789abcdef0123456789abcdef", v.token);
    EXPECT_EQ("L%2Bt", v.leftTicketStr);
    EXPECT_EQ("1548950400000", v.trainDate);
    EXPECT_EQ("ABCDEF0123", v.keyCheckIsChange);
    // What the page lacks comes back as an empty string. ParseOrderPage returns no step result, so
    // a caller has to check the values it needs.
    const OrderPageValues tokenOnly = ParseOrderPage("var globalRepeatSubmitToken = 'abc';");
    EXPECT_EQ("abc", tokenOnly.token);
    EXPECT_EQ("", tokenOnly.leftTicketStr);
}

// The travel date is the 'time' of the order request's own train_date object, wherever the
// page's other dates and times stand.
TEST(OrderPage, TravelDateIsTheOrderRequestsMilliseconds) {
    // The calendar parts are fixed, so only `time` tells one date from another. Month 1 and year
    // 119 mean February 2019, as Java counts months from 0 and years from 1900.
    const auto javaDate = [](const std::string& ms) {
        return "{'date':1,'day':5,'hours':0,'minutes':0,'month':1,'seconds':0,'time':" + ms +
               ",'timezoneOffset':-480,'year':119}";
    };
    // In the first row the two earlier times are 13:28 and 09:00 at UTC+8, and the station name
    // holds braces and an escaped quote that must not upset the search for the object's end. A
    // negative number is a valid date, here one day before 1970. A number cut off by the end of
    // the page is dropped, since half of one could pass for another date.
    const std::pair<std::string, std::string> cases[] = {
        // As the service writes it: the departure and arrival times come first.
        {"'queryLeftTicketRequestDTO':{'train_date':'20190201'},'orderRequestDTO':{'end_time':" +
             javaDate("19680000") + ",'from_station_name':'a}b\\'{','start_time':" +
             javaDate("3600000") + ",'train_date':" + javaDate("1548950400000") +
             ",'train_no':'24000000G10I'},'purpose_codes':'00'",
         "1548950400000"},
        {"'orderRequestDTO':{'train_date':" + javaDate("-86400000") + "}", "-86400000"},
        // No order request, or no date object in it: no date, rather than another one.
        {"'queryLeftTicketRequestDTO':{'train_date':'20190201','time':5}", ""},
        {"'orderRequestDTO':{'train_date':'20190201'},'x':{'time':5}", ""},
        {"'orderRequestDTO':{'train_date':{'time':null}}", ""},
        {"'orderRequestDTO':{'train_date':{'time':-}}", ""},
        {"'orderRequestDTO':{'train_date':{'time':1548950400000", ""},  // cut off
    };
    for (const auto& [page, expected] : cases) {
        EXPECT_EQ(expected, ParseOrderPage(page).trainDate) << page;
    }
}

TEST(QueueCount, FourOutcomes) {
    // Wraps `data` in an otherwise successful answer with an empty `messages` list, so only the
    // queue numbers decide.
    const auto answer = [](const std::string& data) {
        return R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,"data":)" +
               data + R"(,"messages":[],"validateMessages":{}})";
    };
    // op_2 true refuses even with tickets 463,85. Otherwise the number before the comma decides:
    // 0,3 is refused in spite of the 3, while 463,85 and a lone 5 pass. An empty message or an
    // empty answer gets a fixed text.
    const std::vector<std::pair<std::string, StepResult>> cases = {
        {answer(R"({"count":"0","ticket":"463,85","op_2":"true","countT":"0","op_1":"false"})"),
         StepRefused("当前排队人数大于剩余票数!")},
        {answer(R"({"count":"0","ticket":"0,3","op_2":"false","countT":"0","op_1":"false"})"),
         StepRefused("未知错误!")},
        {answer(R"({"count":"0","ticket":"5","op_2":"false","countT":"0","op_1":"false"})"),
         StepOk()},
        {answer(R"({"count":"0","ticket":"463,85","op_2":"false","countT":"0","op_1":"false"})"),
         StepOk()},
        // A lone 0 is sold out as well; it ends at its quote, not at the next key's comma.
        {answer(R"({"count":"0","ticket":"0","op_2":"false","countT":"0","op_1":"false"})"),
         StepRefused("未知错误!")},
        // A refusal's message is the result, also when the status stays true (a stale token).
        {R"({"status":false,"messages":["用户未登录"]})", StepRefused("用户未登录")},
        {R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,"messages":["系统忙，请稍后重试"],"validateMessages":{}})",
         StepRefused("系统忙，请稍后重试")},
        {R"({"status":true,"messages":[""]})", StepRefused("获取队列数量失败")},
        {"", StepRefused("获取队列数量失败")},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(expected, JudgeQueueCount(text)) << text;
}

TEST(SubmitOrder, SuccessOnlyWithTrueStatusAndNoMessage) {
    // An empty answer is refused with an empty text, not a fallback as in JudgeQueueCount, so a
    // caller that shows the message must allow for that.
    const std::pair<std::string, StepResult> cases[] = {
        {R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,"data":"N","messages":[],"validateMessages":{}})",
         StepOk()},
        {R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,"messages":["用户未登录"],"validateMessages":{}})",
         StepRefused("用户未登录")},
        {R"({"validateMessagesShowId":"_validatorMessage","status":false,"httpstatus":200,"messages":["车票信息已过期，请重新查询最新车票信息"],"validateMessages":{}})",
         StepRefused("车票信息已过期，请重新查询最新车票信息")},
        {"", StepRefused("")},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(expected, JudgeSubmitOrder(text)) << text;
}

// Only an answer that says so is a refusal of the queue entry; one that is cut short or garbled
// may stand for a queued order.
TEST(QueueEntry, SuccessRefusalOrUnreadable) {
    // With status true, submitStatus false is still a refusal, and its text comes from errMsg
    // because `messages` is empty. The row that breaks off after httpstatus has a true status but
    // no submitStatus, so it proves neither outcome and is unreadable.
    const std::pair<std::string, StepResult> cases[] = {
        {R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,"data":{"submitStatus":true},"messages":[],"validateMessages":{}})",
         StepOk()},
        {R"({"status":true,"data":{"errMsg":"排队人数现已超过余票数，请您选择其他席别或车次。","submitStatus":false},"messages":[]})",
         StepRefused("排队人数现已超过余票数，请您选择其他席别或车次。")},
        {R"({"validateMessagesShowId":"_validatorMessage","status":false,"httpstatus":200,"messages":["用户未登录"],"validateMessages":{}})",
         StepRefused("用户未登录")},
        {R"({"status":false,"data":"扣票失败","messages":[]})", StepRefused("")},
        {R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,"da)",
         StepResult{StepOutcome::kUnreadable, {}}},
        {"<html><body>500</body></html>", StepResult{StepOutcome::kUnreadable, {}}},
        {"", StepResult{StepOutcome::kUnreadable, {}}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(expected, JudgeQueueEntry(text)) << text;
}

// An unpaid order is only ever "no order" when the service said so: a refusal, a lapsed login's
// among them, is told as what it is.
TEST(UnfinishedOrders, ListRefusalOrNoOrder) {
    // Success takes an orderDBList; to_page alone or an orderCacheDTO gives kNoResult. A list with
    // one empty message is a refusal without text, not a missing order.
    const std::pair<std::string, StepResult> cases[] = {
        {R"({"status":true,"httpstatus":200,"data":{"orderDBList":[{"sequence_no":"E1"}],"to_page":"db"},"messages":[]})",
         StepOk()},
        {R"({"status":true,"httpstatus":200,"data":{"to_page":"db"},"messages":[]})",
         StepResult{StepOutcome::kNoResult, {}}},
        {R"({"status":true,"httpstatus":200,"data":{"orderCacheDTO":{},"to_page":"cache"},"messages":[]})",
         StepResult{StepOutcome::kNoResult, {}}},
        {R"({"validateMessagesShowId":"_validatorMessage","status":false,"httpstatus":200,"messages":["用户未登录"],"validateMessages":{}})",
         StepRefused("用户未登录")},
        {R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,"messages":["系统忙，请稍后重试"],"validateMessages":{}})",
         StepRefused("系统忙，请稍后重试")},
        {R"({"status":true,"messages":[""]})", StepRefused("")},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(expected, JudgeUnfinishedOrders(text)) << text;
    }
}

// Only a true status without a message cancelled the order.
TEST(CancelOrder, SuccessOnlyWithTrueStatusAndNoMessage) {
    // A text in `messages` or in errMsg refuses the cancellation despite a true status. Where the
    // answer offers no text, as in the last three rows, the result carries 失败, so a caller has
    // something to show.
    const std::pair<std::string, StepResult> cases[] = {
        {R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,"data":{"existError":"N"},"messages":[],"validateMessages":{}})",
         StepOk()},
        {R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,"messages":["网络可能存在问题，请您重试一下！"],"validateMessages":{}})",
         StepRefused("网络可能存在问题，请您重试一下！")},
        {R"({"status":true,"data":{"errMsg":"订单已撤销"},"messages":[]})",
         StepRefused("订单已撤销")},
        {R"({"validateMessagesShowId":"_validatorMessage","status":false,"httpstatus":200,"messages":["用户未登录"],"validateMessages":{}})",
         StepRefused("用户未登录")},
        {R"({"status":true,"messages":[""]})", StepRefused("失败")},
        {R"({"status":false})", StepRefused("失败")},
        {"", StepRefused("失败")},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(expected, JudgeCancelOrder(text)) << text;
}

// A message is read to its closing quote, escapes decoded: an escaped quote inside it neither
// cuts it short nor shows its backslash.
TEST(ServiceMessages, EscapedQuotesAndOtherEscapes) {
    // Left is the text as it stands in the answer, right what a reader should return. The pair
    // d842 dfb7 joins as 0x10000 + (0x42 << 10) + 0x3b7 = 0x20bb7. In the last row the bad escape
    // loses just its backslash.
    const std::pair<std::string, std::string> cases[] = {
        {R"(您还有未处理的订单，请您到<a href=\"../queryOrder/initNoComplete\">[未完成订单]</a>进行处理!)",
         R"(您还有未处理的订单，请您到<a href="../queryOrder/initNoComplete">[未完成订单]</a>进行处理!)"},
        {R"(a\\)", R"(a\)"},  // an escaped backslash before the closing quote
        {R"(a\/b\tc\nd)", "a/b\tc\nd"},
        {R"(\u7528\u6237\u672a\u767b\u5f55)", "用户未登录"},
        {R"(\ud842\udfb7田)", "𠮷田"},       // a surrogate pair
        {R"(\ud842x\u0000\uZZ)", "?x?uZZ"},  // a lone surrogate, NUL, too few digits
    };
    for (const auto& [wire, text] : cases) {
        // Both readers must decode alike, so each row runs through both. The second item, x, must
        // not appear: only the first message is read.
        EXPECT_EQ(text, ServiceMessage(R"({"status":false,"messages":[")" + wire +
                                       R"(","x"],"validateMessages":{}})"))
            << wire;
        EXPECT_EQ(text, ErrMsgOf(R"({"data":{"errMsg":")" + wire + R"(","submitStatus":false}})"))
            << wire;
    }
    // No closing quote: no message rather than a piece of one.
    EXPECT_EQ("", ServiceMessage(R"({"messages":["cut \")"));
    EXPECT_EQ("", ErrMsgOf(R"({"errMsg":"cut)"));
}

TEST(OrderId, OnlyAQuotedNumber) {
    EXPECT_EQ("E538737298",
              OrderIdOf(R"({"data":{"waitTime":-1,"orderId":"E538737298"},"status":true})"));
    // null has no quotes, so it must not come back as the text null. A missing key and a missing
    // closing quote read the same way, and a caller can't tell the three apart.
    EXPECT_EQ("", OrderIdOf(R"({"data":{"waitTime":4,"tourFlag":"dc","orderId":null}})"));
    EXPECT_EQ("", OrderIdOf(R"({"data":{"waitTime":4}})"));
    EXPECT_EQ("", OrderIdOf(R"({"orderId":"E53)"));
}

TEST(ProxyList, LinesWithLfOrCrLf) {
    using List = std::vector<std::string>;
    // The final line break ends the last line and doesn't start an empty one.
    EXPECT_EQ((List{"1.2.3.4:80", "5.6.7.8:8080"}), ParseProxyList("1.2.3.4:80\n5.6.7.8:8080\n"));
    // A carriage return left on would become part of the port.
    EXPECT_EQ((List{"1.2.3.4:80", "5.6.7.8:8080"}),
              ParseProxyList("1.2.3.4:80\r\n5.6.7.8:8080\r\n"));
    // An empty line in the middle stays as an empty string, so users of the list must expect one.
    // The last line needs no line break.
    EXPECT_EQ((List{"1.2.3.4:80", "", "5.6.7.8:8080"}),
              ParseProxyList("1.2.3.4:80\n\n5.6.7.8:8080"));
    EXPECT_EQ(List{}, ParseProxyList(""));
}

}  // namespace
}  // namespace railgrab
