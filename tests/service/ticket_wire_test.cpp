// Remaining-ticket queries, direct and through the proxies, and the proxy list.
#include <gtest/gtest.h>

#include <set>

#include "wire_support.h"

namespace railgrab::testing {
namespace {

class TicketWire : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        service_ = std::make_unique<SimService>(WireScenario(), /*startProxies=*/true);
        client_ = service_->MakeClient();
        ASSERT_TRUE(service_->LogIn(*client_));
    }
    static void TearDownTestSuite() {
        client_.reset();
        service_.reset();
    }
    void SetUp() override {
        service_->Sim().ClearEvents();
        service_->Sim().ClearFaults();
        client_->Proxies.Publish({});
    }
    static std::string Query(bool student, const std::string& from, const std::string& to) {
        return "leftTicketDTO.train_date=" + TravelDate() + "&leftTicketDTO.from_station=" + from +
               "&leftTicketDTO.to_station=" + to +
               (student ? "&purpose_codes=0X00" : "&purpose_codes=ADULT");
    }
    static std::unique_ptr<SimService> service_;
    static std::unique_ptr<ServiceClient> client_;
};
std::unique_ptr<SimService> TicketWire::service_;
std::unique_ptr<ServiceClient> TicketWire::client_;

TEST_F(TicketWire, QueryWithStationTextsListsEveryTrain) {
    std::string from = "北京南|VNP", to = "上海虹桥|AOH";
    std::vector<TrainRecord> trains(1);  // appended to
    EXPECT_EQ(StepOutcome::kOk,
              client_->QueryTickets(false, TravelDate(), from, to, trains).outcome);
    EXPECT_EQ("VNP", from);  // the caller's texts become the codes
    EXPECT_EQ("AOH", to);
    const auto events = EventsOn(service_->Sim(), "/otn/leftTicket/queryZ");
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ("GET", events[0].method);
    EXPECT_EQ("showed tickets", events[0].outcome);
    EXPECT_EQ(Query(false, "VNP", "AOH"), events[0].query);
    EXPECT_EQ(service_->Sim().ServiceBase() + "/otn/leftTicket/init", Header(events[0], "Referer"));
    EXPECT_NE(std::string::npos, Header(events[0], "User-Agent").find("Chrome/49.0.2623.75"));
    EXPECT_EQ("<none>", Header(events[0], "X-Requested-With"));
    EXPECT_EQ("<none>", Header(events[0], "Content-Type"));
    EXPECT_NE(std::string::npos, Header(events[0], "Cookie").find("tk="));
    ASSERT_EQ(3u, trains.size());
    EXPECT_EQ("G123", trains[1].TrainCode);
    EXPECT_EQ("G1", trains[2].TrainCode);
    const TrainRecord& g1 = trains[2];
    EXPECT_EQ("24000000G10I", g1.TrainNo);
    EXPECT_EQ("北京南", g1.FromStationName);
    EXPECT_EQ("VNP", g1.FromTelecode);
    EXPECT_EQ("上海虹桥", g1.ToStationName);
    EXPECT_EQ("09:00", g1.DepartTime);
    EXPECT_EQ("13:28", g1.ArriveTime);
    EXPECT_EQ("04:28", g1.Duration);
    EXPECT_EQ("Y", g1.CanBuy);
    EXPECT_EQ("12", g1.SecondClassSeat);
    EXPECT_EQ("无", g1.FirstClassSeat);
    EXPECT_EQ("2", g1.BusinessSeat);
    EXPECT_EQ("", g1.HardSeat);
    EXPECT_EQ("P2", g1.TrainLocation);
    EXPECT_FALSE(g1.SecretStr.empty());
    EXPECT_FALSE(g1.LeftTicketStr.empty());
}

// 高级软卧 stands in field 21 of the service's entry; field 20 (观光座) is another class.
TEST(TicketWireClasses, PremiumSoftSleeperComesFromItsOwnField) {
    railsim::Scenario scenario = WireScenario();
    railsim::Train z = scenario.trains.front();
    z.code = "Z1";
    z.trainNo = "2400000Z1000";
    z.seats = {{"高级软卧", 3}, {"软卧", 9}};
    scenario.trains = {z};
    const SimService service(scenario);
    const auto client = service.MakeClient();
    ASSERT_TRUE(service.LogIn(*client));
    std::string from = "VNP", to = "AOH";
    std::vector<TrainRecord> trains;
    ASSERT_EQ(StepOutcome::kOk,
              client->QueryTickets(false, TravelDate(), from, to, trains).outcome);
    ASSERT_EQ(1u, trains.size());
    EXPECT_EQ("3", trains[0].PremiumSoftSleeper);
    EXPECT_EQ("9", trains[0].SoftSleeper);
}

TEST_F(TicketWire, StationParameterForms) {
    struct Case {
        bool student;
        std::string from, to, sentFrom, sentTo;
    };
    for (const Case& c : std::vector<Case>{{true, "AOH", "VNP", "AOH", "VNP"},
                                           {false, "上海虹桥|AOH", "VAP", "AOH", ""}}) {
        service_->Sim().ClearEvents();
        std::string from = c.from, to = c.to;
        std::vector<TrainRecord> trains;
        client_->QueryTickets(c.student, TravelDate(), from, to, trains);
        EXPECT_EQ(c.sentFrom, from);
        EXPECT_EQ(c.sentTo, to);
        const auto events = EventsOn(service_->Sim(), "/otn/leftTicket/queryZ");
        ASSERT_EQ(1u, events.size());
        EXPECT_EQ(Query(c.student, c.sentFrom, c.sentTo), events[0].query);
    }
}

// One query answers for all the trip's trains: each wanted code's own entry, in the trip's
// order, whatever the answer's order, and never a train whose code merely contains it.
TEST_F(TicketWire, GrabQueryTakesEachTrainWhoseCodeEquals) {
    std::string from = "北京南|VNP", to = "上海虹桥|AOH";
    std::vector<TrainRecord> trains(1);  // replaced, not appended to
    client_->OrderCookies.Replace("old=1");
    service_->Sim().ClearEvents();
    EXPECT_EQ(StepOutcome::kOk, client_
                                    ->QueryTicketsForGrab(false, TravelDate(), from, to,
                                                          {"G1", "G12", "G123"}, trains, false, 0)
                                    .outcome);
    EXPECT_EQ(1u, EventsOn(service_->Sim(), "/otn/leftTicket/queryZ").size());
    // G123 comes first in the answer and contains "G1"; the trip's order is kept.
    ASSERT_EQ(2u, trains.size());
    EXPECT_EQ("G1", trains[0].TrainCode);
    EXPECT_EQ("24000000G10I", trains[0].TrainNo);
    EXPECT_EQ("VNP", trains[0].FromStationName);  // no name lookup on the grab path
    EXPECT_EQ("G123", trains[1].TrainCode);
    EXPECT_EQ(client_->SessionCookies.Read(), client_->OrderCookies.Read());

    EXPECT_EQ(StepOutcome::kNoResult,
              client_->QueryTicketsForGrab(false, TravelDate(), from, to, {"G12"}, trains, false, 0)
                  .outcome);
    EXPECT_TRUE(trains.empty());
}

TEST_F(TicketWire, GrabQueryFailures) {
    std::string from = "VNP", to = "AOH";
    std::vector<TrainRecord> trains(1);

    // A refusal: its message comes back and the order cookies stay as they were.
    railsim::Fault message;
    message.kind = "message";
    message.message = "网络可能存在问题，请您重试一下！";
    message.count = 1;
    service_->Sim().InjectFault("/otn/leftTicket/queryZ", message);
    client_->OrderCookies.Replace("old=1");
    EXPECT_EQ(
        (StepResult{StepOutcome::kBusy, "网络可能存在问题，请您重试一下！"}),
        client_->QueryTicketsForGrab(false, TravelDate(), from, to, {"G1"}, trains, false, 0));
    EXPECT_EQ("old=1", client_->OrderCookies.Read());
    EXPECT_TRUE(trains.empty());

    // An empty body (the service's other way of saying "too many queries"): no train, but the
    // cookies of this query are copied all the same.
    railsim::Fault empty;
    empty.kind = "empty";
    empty.count = 1;
    service_->Sim().InjectFault("/otn/leftTicket/queryZ", empty);
    EXPECT_EQ(StepOutcome::kBusy,
              client_->QueryTicketsForGrab(false, TravelDate(), from, to, {"G1"}, trains, false, 0)
                  .outcome);
    EXPECT_EQ(client_->SessionCookies.Read(), client_->OrderCookies.Read());
    EXPECT_TRUE(trains.empty());

    // No answer at all: a network failure, and the order cookies stay as they were.
    railsim::Fault reset;
    reset.kind = "reset";
    reset.count = 1;
    service_->Sim().InjectFault("/otn/leftTicket/queryZ", reset);
    client_->OrderCookies.Replace("old=1");
    EXPECT_EQ(StepOutcome::kNoAnswer,
              client_->QueryTicketsForGrab(false, TravelDate(), from, to, {"G1"}, trains, false, 0)
                  .outcome);
    EXPECT_EQ("old=1", client_->OrderCookies.Read());
    EXPECT_TRUE(trains.empty());
}

// The query view tells a day without trains from an answer it cannot read and from none.
TEST_F(TicketWire, ViewQueryEmptyUnreadableAndMissingAnswers) {
    struct Case {
        const char* fault;  // "" for none
        std::string from, to;
        StepOutcome result;
    };
    const Case cases[] = {
        {"", "AOH", "VNP", StepOutcome::kOk},  // no train runs that way
        {"empty", "VNP", "AOH", StepOutcome::kUnreadable},
        {"malformed", "VNP", "AOH", StepOutcome::kUnreadable},
        {"http500", "VNP", "AOH", StepOutcome::kUnreadable},
        {"reset", "VNP", "AOH", StepOutcome::kNoAnswer},
        {"truncate", "VNP", "AOH", StepOutcome::kNoAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        if (*c.fault) {
            railsim::Fault fault;
            fault.kind = c.fault;
            fault.count = 1;
            service_->Sim().InjectFault("/otn/leftTicket/queryZ", fault);
        }
        std::string from = c.from, to = c.to;
        std::vector<TrainRecord> trains;
        EXPECT_EQ(c.result, client_->QueryTickets(false, TravelDate(), from, to, trains).outcome);
        EXPECT_TRUE(trains.empty());
    }
}

TEST_F(TicketWire, ProxyListAndProxiedRequests) {
    EXPECT_EQ(StepOutcome::kOk, client_->FetchProxyList().outcome);
    const std::vector<std::string> addresses = service_->Sim().ProxyAddresses();
    ASSERT_EQ(3u, addresses.size());
    EXPECT_EQ(addresses, *client_->Proxies.Snapshot());

    // Each proxy worker's query leaves through its own proxy.
    std::string from = "VNP", to = "AOH";
    std::vector<TrainRecord> trains;
    std::set<std::string> sources;
    for (int index = 1; index <= 3; ++index) {
        service_->Sim().ClearEvents();
        EXPECT_EQ(
            StepOutcome::kOk,
            client_->QueryTicketsForGrab(false, TravelDate(), from, to, {"G1"}, trains, true, index)
                .outcome);
        const auto events = EventsOn(service_->Sim(), "/otn/leftTicket/queryZ");
        ASSERT_EQ(1u, events.size());
        sources.insert(events[0].source);
    }
    EXPECT_EQ(3u, sources.size());

    // An entry that does not exist sends nothing rather than polling directly.
    service_->Sim().ClearEvents();
    for (const int index : {0, 4, -1}) {
        EXPECT_EQ(
            StepOutcome::kNotSent,
            client_->QueryTicketsForGrab(false, TravelDate(), from, to, {"G1"}, trains, true, index)
                .outcome);
    }
    EXPECT_TRUE(service_->Sim().Events().empty());

    // The user check through a proxy draws among the entries that exist.
    std::set<std::string> checkSources;
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(StepOutcome::kOk, client_->CheckUserViaProxy().outcome);
    }
    for (const railsim::Event& e : EventsOn(service_->Sim(), "/otn/login/checkUser")) {
        EXPECT_EQ("_json_att=", e.body);
        checkSources.insert(e.source);
    }
    EXPECT_EQ(sources, checkSources);  // all three used, and no other address
}

// Both ticket queries run on the session cookies, the user checks on the order cookies.
TEST_F(TicketWire, QueriesUseTheSessionCookiesUserChecksTheOrderCookies) {
    client_->OrderCookies.Replace(client_->SessionCookies.Read());
    MarkCookieStores(*client_);
    std::string from = "VNP", to = "AOH";
    std::vector<TrainRecord> trains;
    EXPECT_EQ(StepOutcome::kOk,
              client_->QueryTickets(false, TravelDate(), from, to, trains).outcome);
    EXPECT_EQ(StepOutcome::kOk, client_->CheckUser().outcome);
    EXPECT_EQ(StepOutcome::kOk,
              client_->QueryTicketsForGrab(false, TravelDate(), from, to, {"G1"}, trains, false, 0)
                  .outcome);
    client_->OrderCookies.Merge(kOrderStoreMarker);  // the grab query copied the session's
    EXPECT_EQ(StepOutcome::kOk, client_->CheckUserViaProxy().outcome);
    const auto events = service_->Sim().Events();
    ASSERT_EQ(4u, events.size());
    for (const railsim::Event& e : events) {
        EXPECT_EQ(e.path == "/otn/login/checkUser" ? "order" : "session", CookieStoreOf(e))
            << e.path;
    }
}

TEST_F(TicketWire, UserCheckWithoutProxiesGoesDirect) {
    ASSERT_EQ(0u, client_->Proxies.Size());
    client_->OrderCookies.Replace(client_->SessionCookies.Read());
    EXPECT_EQ(StepOutcome::kOk, client_->CheckUserViaProxy().outcome);
    const auto events = EventsOn(service_->Sim(), "/otn/login/checkUser");
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ("127.0.0.1", events[0].source);
}

TEST_F(TicketWire, ProviderAnsweringNothingLeavesAnEmptyPool) {
    railsim::Scenario scenario = WireScenario();
    scenario.providerMode = "empty";
    const SimService empty(scenario);
    const auto client = empty.MakeClient();
    client->Proxies.Publish({"stale:1"});
    EXPECT_EQ(StepOutcome::kNoResult, client->FetchProxyList().outcome);
    EXPECT_EQ(0u, client->Proxies.Size());
}

}  // namespace
}  // namespace railgrab::testing
