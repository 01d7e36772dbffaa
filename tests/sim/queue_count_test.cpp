// getQueueCount's checks: the travel date the program sends and the page token it names.

#include "china_time.h"
#include "queue_date.h"
#include "sim_test.h"

namespace railsim::test {
namespace {

class QueueCountTest : public SimTest {};

// The message is pasted in unescaped, so it must hold no quote or backslash. Tests compare the
// result with the whole body, which makes key order and spacing matter too.
std::string Envelope(const std::string& message) {
    return R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,)"
           R"("messages":[")" +
           message + R"("],"validateMessages":{}})";
}

// Only a fragment to search for in an accepted answer, while the two refusals below are complete
// bodies.
const std::string kAccepted = R"("data":{"count":"0","ticket":"8",)";
const std::string kStale = Envelope("车票信息已过期，请重新查询最新车票信息");
const std::string kBadToken = Envelope("系统忙，请稍后重试");

TEST_F(QueueCountTest, TrainDateMustBeTheOrdersTravelDate) {
    Start();
    SimClient client = Client();
    const OrderAttempt order = PrepareOrder(client, "alice", "secret1", Alice(), "M");
    // PrepareOrder hands back an attempt without fields when the train is not found; stopping here
    // keeps QueueCount from indexing entry[2], [3] and [12] of an empty vector.
    ASSERT_EQ(order.entry.size(), 39u);
    const long long midnight = ChinaMidnightMs(order.date);
    // The page's orderRequestDTO names China midnight of the travel date.
    EXPECT_EQ(order.queueTrainDate, QueueDateText(midnight));
    struct Case {
        const char* name;
        std::string trainDate;
        // A reference on purpose: the loop tells the accepted row by the address of kAccepted, and
        // a copied string would send every row to the exact comparison.
        const std::string& expected;
    };
    // A day is 24 * 3600 * 1000 = 86400000 ms. A compact date taken as milliseconds lands in 1970:
    // 20190201 ms is 20190 s, which is 13:36:30 on 1 January 1970 in China.
    const Case cases[] = {
        {"the page's date", order.queueTrainDate, kAccepted},
        {"the day before", QueueDateText(midnight - 86400000LL), kStale},
        {"the day after", QueueDateText(midnight + 86400000LL), kStale},
        {"the page's yyyyMMdd read as milliseconds",
         QueueDateText(std::stoll(CompactDate(order.date))), kStale},
        {"the compact date itself", CompactDate(order.date), kStale},
        {"missing", "", kStale},
        {"unreadable", "Someday+Soon", kStale},
    };
    for (const Case& c : cases) {
        // Only the date changes in the copy; page token and train fields stay those of the
        // prepared order, so the answer turns on the date alone.
        OrderAttempt a = order;
        a.queueTrainDate = c.trainDate;
        const HttpResult r = QueueCount(client, a, "M");
        if (&c.expected == &kAccepted) {
            EXPECT_NE(r.body.find(kAccepted), std::string::npos) << c.name << ": " << r.body;
        } else {
            EXPECT_EQ(r.body, c.expected) << c.name;
        }
    }
}

TEST_F(QueueCountTest, TrainDateIsReadLeniently) {
    // 1 February 2019 was a Friday. The accepted rows vary spacing, letter case, percent-encoding
    // and what follows the year. The refused ones have a wrong weekday, a day that does not exist,
    // a wrong number of digits, a missing year or another layout, and must give an empty date.
    const std::pair<std::string, std::string> cases[] = {
        {"Fri+Feb+01+2019+00%3A00%3A00+GMT%2B0800+(%C3%A4%C2%B8%C2%AD)", "2019-02-01"},
        {"Fri Feb 01 2019 00:00:00 GMT+0800 (中国标准时间)", "2019-02-01"},
        {"Fri%20Feb%201%202019", "2019-02-01"},
        {"fri++FEB+01+2019", "2019-02-01"},
        {"Thu+Feb+01+2019+00:00:00", ""},  // the weekday is not the date's
        {"Fri+Feb+30+2019", ""},
        {"Fri+Feb+01+19", ""},
        {"Fri+Feb+001+2019", ""},
        {"Fri+Feb+01", ""},
        {"20190201", ""},
        {"", ""},
    };
    for (const auto& [text, date] : cases) EXPECT_EQ(QueueTrainDate(text), date) << text;
}

TEST_F(QueueCountTest, UnknownOrUsedPageTokenIsRefusedInMessages) {
    Scenario scenario = TestScenario();
    scenario.queueSeconds = 0;
    Start(scenario);
    SimClient client = Client();
    OrderAttempt used = PrepareOrder(client, "alice", "secret1", Alice(), "M");
    ASSERT_EQ(used.entry.size(), 39u);
    // The token counts as used only once this confirmation has gone through, so the test stops
    // here if it was refused.
    ASSERT_NE(Confirm(client, used).body.find(R"("submitStatus":true)"), std::string::npos);

    SimClient other = Client();
    ASSERT_TRUE(Login(other, "bob", "secret2"));
    OrderAttempt noOrder = used;
    // Replaces the token and the other page values but keeps the train entry copied from the first
    // order, which QueueCount still needs.
    LoadOrderPage(other, noOrder);  // a page of a session that asked for no order
    // Loading the page also overwrote the date. Putting a good one back leaves the missing order
    // as the reason for the refusal.
    noOrder.queueTrainDate = used.queueTrainDate;

    OrderAttempt unknown = used;
    unknown.token = "0123456789abcdef0123456789abcdef";

    EXPECT_EQ(QueueCount(client, used, "M").body, kBadToken) << "used";
    EXPECT_EQ(QueueCount(client, unknown, "M").body, kBadToken) << "unknown";
    // Sent through the second client, because the page was loaded in that client's session.
    EXPECT_EQ(QueueCount(other, noOrder, "M").body, kBadToken) << "page without an order";
}

}  // namespace
}  // namespace railsim::test
