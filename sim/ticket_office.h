#pragma once
// The service's rules and state: sessions and login, the timetable and its seats, and the
// order flow. One lock guards it all; every call first brings time-driven changes up to
// date (scheduled seats, queued orders that get their number, unpaid orders that expire).

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "event_log.h"
#include "office_state.h"
#include "seat_map.h"
#include "service_call.h"
#include "simulator.h"
#include "tokens.h"

namespace railsim {

// What the per-address query limit needs of the scenario, without copying all of it.
struct QueryLimits {
    int perSecond = 0;
    int banSeconds = 0;
    bool emptyAnswer = false;
};

class TicketOffice {
  public:
    TicketOffice(Scenario scenario, EventLog& events);

    void Load(Scenario scenario);
    Scenario CurrentScenario() const;
    QueryLimits Limits() const;
    // The service's clock: the host's plus the scenario's offset.
    std::chrono::system_clock::time_point ServiceNow() const;

    ServiceReply Handle(const ServiceCall& call);
    static bool IsServicePath(const std::string& path);

    void SetSeats(const std::string& trainCode, const std::string& date,
                  const std::string& seatClass, int count, std::chrono::milliseconds delay);
    int Seats(const std::string& trainCode, const std::string& date, const std::string& seatClass);
    nlohmann::json Orders();
    // Ends every session logged in to `account`, as the service does when a login lapses;
    // returns how many there were.
    int EndSessions(const std::string& account);

  private:
    using Handler = ServiceReply (TicketOffice::*)(const ServiceCall&, Session*);

    // ticket_office.cpp: state keeping shared by the handlers
    void Advance(Clock::time_point now);
    Session* FindSession(const std::string& id);
    Session& NewSession(ServiceReply& reply);
    int TrainIndex(const std::string& code) const;
    bool HasClass(int train, const std::string& seatClass) const;
    int SeatsLeft(int train, const std::string& date, const std::string& seatClass) const;
    void SetSeatsLeft(const SeatKey& key, int count);
    void LogSeats(const SeatKey& key, int count, Clock::time_point at);
    bool InClosure() const;
    bool DateOnSale(const std::string& date) const;
    Order* OpenOrderOf(const std::string& account);
    Order* LatestOrderOf(const std::string& account);
    // The order queued with that page token, nullptr when none was.
    Order* OrderOfPage(const std::string& account, const std::string& pageToken);
    // Gives the places of every ticket of the order back to its class.
    void ReturnSeat(const Order& order);
    // The places of a class on a date that queued, unpaid and paid orders hold.
    std::set<SeatPlace> HeldSeats(int train, const std::string& date,
                                  const std::string& seatClass) const;
    // Turns the scenario's sale openings into seat changes due at their moments.
    void ScheduleOpenings();
    const Account* FindAccount(const std::string& userName) const;

    // office_login.cpp
    ServiceReply LoginPage(const ServiceCall& call, Session* session);
    ServiceReply CaptchaImage(const ServiceCall& call, Session* session);
    ServiceReply CheckCaptcha(const ServiceCall& call, Session* session);
    ServiceReply LoginSuggest(const ServiceCall& call, Session* session);
    ServiceReply UserLogin(const ServiceCall& call, Session* session);
    ServiceReply CheckUser(const ServiceCall& call, Session* session);
    ServiceReply Passengers(const ServiceCall& call, Session* session);

    // office_query.cpp
    ServiceReply QueryTickets(const ServiceCall& call, Session* session);
    std::string Entry(int train, const std::string& date, long long nowMs) const;
    // Field 12 of an entry, as the wire shows it.
    std::string RemainingTicketToken(const TicketClaims& claims) const;
    void WatchForRelease(int train, const std::string& date);

    // office_orders.cpp
    ServiceReply SubmitOrder(const ServiceCall& call, Session* session);
    ServiceReply OrderPageHtml(const ServiceCall& call, Session* session);
    ServiceReply CheckOrderInfo(const ServiceCall& call, Session* session);
    ServiceReply QueueCount(const ServiceCall& call, Session* session);
    ServiceReply ConfirmQueue(const ServiceCall& call, Session* session);
    ServiceReply WaitTime(const ServiceCall& call, Session* session);
    ServiceReply ResultOrder(const ServiceCall& call, Session* session);

    // office_my_orders.cpp
    ServiceReply UnfinishedOrders(const ServiceCall& call, Session* session);
    ServiceReply CancelOrder(const ServiceCall& call, Session* session);
    ServiceReply MyOrders(const ServiceCall& call, Session* session);

    // office_payment.cpp
    Order* UnpaidOrder(const std::string& sequenceNo);
    ServiceReply PaymentPage(const ServiceCall& call, Session* session);
    ServiceReply PayOrder(const ServiceCall& call, Session* session);

    static const std::map<std::string, std::pair<Handler, bool>>& Routes();

    mutable std::mutex mutex_;
    EventLog& events_;
    Scenario scenario_;
    TokenSigner signer_;
    std::map<std::string, Session> sessions_;
    std::vector<Order> orders_;
    std::map<std::string, AccountState> accounts_;
    std::map<SeatKey, int> seats_;  // seats changed from the train's defaults
    std::vector<ScheduledSeats> scheduled_;
    std::map<std::pair<int, std::string>, ReleaseWatch> releaseWatches_;
    Clock::time_point now_;
};

}  // namespace railsim
