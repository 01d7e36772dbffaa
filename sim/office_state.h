#pragma once
// What the ticket office remembers between requests: sessions, orders, seat counts.

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "captcha.h"
#include "china_time.h"
#include "simulator.h"

namespace railsim {

using Clock = std::chrono::steady_clock;

struct CaptchaState {
    CaptchaChallenge challenge;
    Clock::time_point issued;
    std::string passedAnswer;  // the right answer once checked, "" before
};

// The train a session asked to order (submitOrderRequest), waiting for its order page.
struct PendingOrder {
    int train = -1;  // index into the scenario's trains
    std::string date;
    std::string fromName;
    std::string toName;
    long long issuedMs = 0;  // of the entry's tokens
    std::string salt;
};

// One passenger's ticket of an order: who travels, on which ticket type, and the place the
// queue entry gave them (empty until then).
struct OrderTicket {
    Passenger passenger;
    std::string ticketType;  // "1" to "4"
    std::string coachNo;
    std::string seatName;
};

// One order page (initDc) and what checkOrderInfo accepted on it.
struct OrderPage {
    std::optional<PendingOrder> order;
    std::string keyCheck;
    bool checked = false;
    std::string ticketStr;  // decoded passengerTicketStr
    std::string oldStr;     // decoded oldPassengerStr
    std::string seatType;
    std::string seatClass;
    std::vector<OrderTicket> tickets;  // one per passenger checked, in the order sent, no place
};

struct Session {
    std::string id;
    Clock::time_point lastSeen;
    std::optional<CaptchaState> captcha;
    std::string account;  // user name once the password was accepted
    bool passwordAccepted = false;
    bool loggedIn = false;
    std::optional<PendingOrder> pending;
    std::map<std::string, OrderPage> pages;  // by globalRepeatSubmitToken
    std::deque<std::string> pageOrder;       // oldest first, to bound `pages`
};

enum class OrderState { kQueued, kUnpaid, kPaid, kCancelled, kExpired, kRefused };

struct Order {
    std::string sequenceNo;
    std::string account;
    int train = -1;
    std::string trainCode;
    std::string date;
    std::string fromName;
    std::string toName;
    std::string seatClass;
    std::string seatType;
    std::vector<OrderTicket> tickets;  // every passenger's, each with its place: all or none
    int priceFen = 0;                  // of one ticket
    SystemTime orderTime;
    SystemTime loseTime;
    Clock::time_point readyAt;
    Clock::time_point loseAt;
    OrderState state = OrderState::kQueued;
    bool askedWait = false;
    std::string refusal;
    long long requestId = 0;
    std::string pageToken;  // the globalRepeatSubmitToken it was queued with
};

struct AccountState {
    std::string cancelDay;  // China date of the cancellations counted
    int cancels = 0;
};

using SeatKey = std::tuple<std::string, std::string, std::string>;  // train, date, class

struct ScheduledSeats {
    Clock::time_point due;
    SeatKey key;
    int count = 0;
};

struct ReleaseWatch {
    std::deque<Clock::time_point> recentQueries;
    bool triggered = false;
};

}  // namespace railsim
