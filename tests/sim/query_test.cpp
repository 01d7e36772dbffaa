// The remaining-ticket query: its envelope, the positions of an entry and the availability texts.

#include "china_time.h"
#include "sim_test.h"

namespace railsim::test {
namespace {

class QueryTest : public SimTest {
  protected:
    // The simulator starts with the usual scenario, and tests change seats or load another
    // scenario while it runs.
    void SetUp() override { Start(); }
};

TEST_F(QueryTest, AnswerHasItsOwnEnvelope) {
    SimClient client = Client();
    const HttpResult answer = Query(client, TravelDate());
    // Position 0 ties the text to the start of the body, and the tail below ties the other end, so
    // the envelope is checked without knowing the entries between. Here messages is an empty
    // string, while other answers have a list.
    EXPECT_EQ(answer.body.rfind(
                  R"({"data":{"flag":"1","map":{"AOH":"上海虹桥","VNP":"北京南"},"result":[")", 0),
              0u)
        << answer.body.substr(0, 200);
    const std::string tail = R"("]},"httpstatus":200,"messages":"","status":true})";
    // size() is unsigned, so a body shorter than the tail would make the subtraction below wrap to
    // a huge position.
    ASSERT_GE(answer.body.size(), tail.size());
    EXPECT_EQ(answer.body.substr(answer.body.size() - tail.size()), tail);
}

TEST_F(QueryTest, EntryFieldsStandWhereTheProgramReadsThem) {
    SimClient client = Client();
    const std::string date = TravelDate();
    const auto f = EntryFields(Query(client, date).body, "G1");
    ASSERT_EQ(f.size(), 39u);
    EXPECT_GT(f[0].size(), 250u);  // secretStr, URL-encoded with line breaks
    EXPECT_NE(f[0].find("%0A"), std::string::npos);
    // Fields 0 and 12 change with each query and are checked apart from this table. Field 10 is
    // the travel time: 09:00 to 13:28 is 04:28. Fields 30 to 32 show the three forms of a count:
    // sold out, the number itself, and plenty.
    const std::pair<int, std::string> expected[] = {
        {1, "预订"},  {2, "24000000G10I"},
        {3, "G1"},    {4, "VNP"},
        {5, "AOH"},   {6, "VNP"},
        {7, "AOH"},   {8, "09:00"},
        {9, "13:28"}, {10, "04:28"},
        {11, "Y"},    {13, CompactDate(date)},
        {14, "3"},    {15, "P2"},
        {16, "01"},   {17, "05"},
        {20, ""},     {21, ""},
        {22, ""},     {23, ""},
        {24, ""},     {25, ""},
        {26, "3"},    {28, ""},
        {29, ""},     {30, "无"},
        {31, "8"},    {32, "有"},
        {33, ""},     {35, "OM9"},
    };
    for (const auto& [position, text] : expected) EXPECT_EQ(f[position], text) << position;
    EXPECT_FALSE(f[12].empty());
    // Every query hands out fresh tokens.
    const auto again = EntryFields(Query(client, date).body, "G1");
    EXPECT_NE(again[0], f[0]);
    EXPECT_NE(again[12], f[12]);
}

TEST_F(QueryTest, EachClassStandsAtItsField) {
    // A train with every class, each with its own count, shows each count at its own field;
    // 观光座 (20), 特等座 (25) and field 27 stay empty.
    const std::pair<std::string, int> classes[] = {
        {"高级软卧", 21}, {"其他", 22},   {"软卧", 23}, {"软座", 24},
        {"无座", 26},     {"硬卧", 28},   {"硬座", 29}, {"二等座", 30},
        {"一等座", 31},   {"商务座", 32}, {"动卧", 33},
    };
    Scenario scenario = TestScenario();
    // This is a reference into the local scenario, so the edits reach the simulator only through
    // LoadScenario below.
    Train& k101 = scenario.trains[1];
    k101.seats.clear();
    // Subtracting 19 gives each class a different count from 2 (field 21) to 14 (field 33). These
    // stay above 0 and below 20, so they are shown as digits and a count in the wrong field is
    // noticed.
    for (const auto& [name, position] : classes) k101.seats[name] = position - 19;
    sim->LoadScenario(scenario);
    SimClient client = Client();
    const auto f = EntryFields(Query(client, TravelDate()).body, "K101");
    ASSERT_EQ(f.size(), 39u);
    for (const auto& [name, position] : classes) {
        EXPECT_EQ(f[position], std::to_string(position - 19)) << name;
    }
    for (const int empty : {20, 25, 27}) EXPECT_EQ(f[empty], "") << empty;
}

TEST_F(QueryTest, AvailabilityTextFollowsTheCount) {
    // The cases sit on both sides of the limits: 0 is sold out, 1 to 19 show the number, and from
    // 20 on the text only says there are seats.
    const std::pair<int, std::string> cases[] = {
        {0, "无"}, {1, "1"}, {19, "19"}, {20, "有"}, {500, "有"}};
    SimClient client = Client();
    const std::string date = TravelDate();
    for (const auto& [count, text] : cases) {
        // SetSeats changes the count for this one date, which the query for the next day after the
        // loop confirms.
        sim->SetSeats("K101", date, "硬卧", count);
        EXPECT_EQ(EntryFields(Query(client, date).body, "K101")[28], text) << count;
    }
    // Another date keeps the train's own numbers.
    EXPECT_EQ(EntryFields(Query(client, AddDays(date, 1)).body, "K101")[28], "有");
}

TEST_F(QueryTest, SeatsComeBackAtTheirTime) {
    const std::string date = TravelDate();
    // The last argument delays the 5 seats by 300 ms. Until then the class shows as sold out, so
    // the first query has to come at once and the second after the 400 ms pause.
    sim->SetSeats("G1", date, "二等座", 5, std::chrono::milliseconds(300));
    SimClient client = Client();
    EXPECT_EQ(EntryFields(Query(client, date).body, "G1")[30], "无");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(EntryFields(Query(client, date).body, "G1")[30], "5");
    EXPECT_EQ(sim->Seats("G1", date, "二等座"), 5);
}

TEST_F(QueryTest, RefusedQueries) {
    struct Case {
        const char* query;
        const char* answer;
    };
    // Forty days past the travel date lies beyond the sale period. That is a well-formed query, so
    // it gets a message, unlike the two cases below with an impossible date (month 13) and no
    // date.
    const std::string outside = AddDays(TravelDate(), 40);
    const std::string tomorrow = AddDays(TravelDate(), -2);
    const Case cases[] = {
        {"leftTicketDTO.train_date=2019-13-40&leftTicketDTO.from_station=VNP"
         "&leftTicketDTO.to_station=AOH&purpose_codes=ADULT",
         R"({"status":false,"c_url":"leftTicket/query","c_name":"CLeftTicketUrl"})"},
        {"leftTicketDTO.from_station=VNP&leftTicketDTO.to_station=AOH&purpose_codes=ADULT",
         R"({"status":false,"c_url":"leftTicket/query","c_name":"CLeftTicketUrl"})"},
    };
    SimClient client = Client();
    for (const Case& c : cases) {
        EXPECT_EQ(client.Get(std::string("/otn/leftTicket/queryZ?") + c.query).body, c.answer);
    }
    const HttpResult late =
        client.Get("/otn/leftTicket/queryZ?leftTicketDTO.train_date=" + outside +
                   "&leftTicketDTO.from_station=VNP&leftTicketDTO.to_station=AOH"
                   "&purpose_codes=ADULT");
    EXPECT_NE(late.body.find(R"("messages":["选择的查询日期不在预售日期范围内"])"),
              std::string::npos);
    EXPECT_EQ(client.Get("/otn/leftTicket/queryX").body,
              R"({"status":false,"c_url":"leftTicket/query","c_name":"CLeftTicketUrl"})");
    // A route without trains is an empty list, not an error.
    const HttpResult none =
        client.Get("/otn/leftTicket/queryZ?leftTicketDTO.train_date=" + tomorrow +
                   "&leftTicketDTO.from_station=IZQ&leftTicketDTO.to_station=IOQ"
                   "&purpose_codes=0X00");
    EXPECT_NE(none.body.find(R"("result":[])"), std::string::npos) << none.body;
}

TEST_F(QueryTest, NightlyClosureShowsTheNotice) {
    Scenario scenario = TestScenario();
    scenario.nightlyClosure = true;
    scenario.closureStartHour = 0;  // closed all day, whatever the time the test runs
    scenario.closureEndHour = 24;
    // The closure is loaded before the first query, so the entry below is already in its closed
    // form.
    sim->LoadScenario(scenario);
    SimClient client = Client();
    const auto f = EntryFields(Query(client, TravelDate()).body, "G1");
    ASSERT_EQ(f.size(), 39u);
    // The secret is the four letters null as text, yet the entry still has its 39 fields.
    EXPECT_EQ(f[0], "null");
    // The notice is a fixed text: it names 23:00 to 06:00 although this scenario is closed from 0
    // to 24.
    EXPECT_EQ(f[1], "23:00-06:00系统维护时间");
    EXPECT_EQ(f[11], "IS_TIME_NOT_BUY");
    // Logging in still works during the closure; only ordering is refused.
    ASSERT_TRUE(Login(client, "alice", "secret1"));
    OrderAttempt a;
    // The entry's secret is the text null, but the answer speaks of the time and not of stale
    // ticket information, so the closure takes precedence over the secret.
    a.entry = f;
    a.date = TravelDate();
    EXPECT_NE(SubmitOrder(client, a).body.find(
                  R"("status":false,"httpstatus":200,"messages":["当前时间不可以订票"])"),
              std::string::npos);
}

}  // namespace
}  // namespace railsim::test
