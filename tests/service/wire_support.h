#pragma once

// What the wire tests share: a scenario with the cases they need, the travel date, and
// readers of the simulator's event log.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "route_scenario.h"
#include "sim_fixture.h"
#include "transport/text_view.h"

namespace railgrab::testing {

// One account whose name and password need encoding, passengers (one with a name outside GBK,
// one a child), and two trains where one code is the start of the other, the longer one
// departing first.
inline railsim::Scenario WireScenario() {
    railsim::Account account;
    account.userName = "旅客a@b.c";
    account.password = "p&ss+w=1";
    railsim::Passenger zhang;
    zhang.name = "张三";
    zhang.idNo = "110101199001011234";
    zhang.mobile = "13800000001";
    railsim::Passenger rare;
    rare.name = "𠮷田";  // U+20BB7 has no GBK form
    rare.sexCode = "F";
    rare.idNo = "11010119920202567X";
    rare.mobile = "13800000002";
    railsim::Passenger child;
    child.name = "张小明";
    child.idNo = "110101201605201231";
    child.type = "2";
    child.typeName = "儿童";
    account.passengers = {zhang, rare, child};
    railsim::Train g123 = RouteTrain("G123", {{"二等座", 30}, {"一等座", 4}});
    g123.trainNo = "2400000G1230";
    g123.depart = "07:00";
    g123.arrive = "12:00";
    g123.duration = "05:00";
    railsim::Scenario s =
        RouteScenario({g123, RouteTrain("G1", {{"二等座", 12}, {"一等座", 0}, {"商务座", 2}})});
    s.accounts = {account};
    s.captchaRightTiles = {2, 7};
    s.queueSeconds = 0;
    s.proxyCount = 3;
    return s;
}

// The account's passengers as an order sends them, each with the ticket of their own type.
inline std::vector<OrderPassenger> OrderPassengers(
    const std::vector<railsim::Passenger>& passengers) {
    std::vector<OrderPassenger> sent;
    for (const railsim::Passenger& p : passengers) {
        sent.push_back({p.name, p.type, p.type, p.idTypeCode, p.idNo});
    }
    return sent;
}

// A passenger for steps whose answer does not matter.
inline const std::vector<OrderPassenger> kOnePassenger = {{"n", "1", "1", "1", "x"}};

// Tomorrow in China time, "yyyy-MM-dd": always inside the sale window.
inline std::string TravelDate() {
    using namespace std::chrono;
    const auto china = system_clock::now() + hours(8) + days(1);
    const year_month_day ymd{floor<days>(china)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

inline std::vector<railsim::Event> EventsOn(const railsim::Simulator& sim,
                                            const std::string& path) {
    std::vector<railsim::Event> events = sim.Events();
    std::erase_if(events, [&](const railsim::Event& e) { return e.path != path; });
    return events;
}

// The value of a header (names compare without case), or "<none>".
inline std::string Header(const railsim::Event& event, std::string name) {
    const auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), AsciiLower);
        return s;
    };
    name = lower(name);
    for (const auto& [n, v] : event.headers) {
        if (lower(n) == name) return v;
    }
    return "<none>";
}

// Marker cookies that tell the client's two cookie stores apart on the wire: the session
// store serves login, captcha, passengers, the ticket queries and the order lookup; the order
// store serves the steps of an order.
inline constexpr const char* kSessionStoreMarker = "store=session";
inline constexpr const char* kOrderStoreMarker = "store=order";

// Gives each store its marker; the merge keeps every other cookie of the store.
inline void MarkCookieStores(ServiceClient& client) {
    client.SessionCookies.Merge(kSessionStoreMarker);
    client.OrderCookies.Merge(kOrderStoreMarker);
}

// The store a request's cookies came from, by its marker: "session", "order" or "unmarked".
inline std::string CookieStoreOf(const railsim::Event& event) {
    const std::string cookie = Header(event, "Cookie");
    if (cookie.find(kSessionStoreMarker) != std::string::npos) return "session";
    if (cookie.find(kOrderStoreMarker) != std::string::npos) return "order";
    return "unmarked";
}

}  // namespace railgrab::testing
