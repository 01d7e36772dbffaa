/*
 * Keeps the simulated service's sessions, seats and orders, and answers a call by finding its path
 * in a route table. Handle takes the lock, stamps now_, lets Advance apply whatever has fallen
 * due, finds the session, checks the login where the route needs one, and runs the handler. The
 * private helpers take no lock of their own, and std::mutex is not recursive, so neither they nor
 * the handlers may call the public methods that lock. Sale openings and SetSeats both queue their
 * changes in scheduled_, and Advance moves them into seats_.
 */
#include "ticket_office.h"

#include <algorithm>

#include "answers.h"
#include "china_time.h"
#include "seat_classes.h"

namespace railsim {
namespace {

constexpr const char* kLoginPagePath = "/otn/login/init";
// The number of sessions at which NewSession starts sweeping out those idle for longer than
// kIdleSession.
constexpr std::size_t kSessionLimit = 20000;
constexpr auto kIdleSession = std::chrono::hours(2);

std::string Quote(const SeatKey& key) {
    return std::get<0>(key) + " " + std::get<1>(key) + " " + std::get<2>(key);
}

}  // namespace

// Runs ScheduleOpenings without the lock, since no other thread can hold a reference to the object
// yet.
TicketOffice::TicketOffice(Scenario scenario, EventLog& events)
    : events_(events), scenario_(std::move(scenario)), now_(Clock::now()) {
    ScheduleOpenings();
}

// Turns wall-clock openings into Clock moments by adding the time still to wait to the present.
// With an offset of +5000 ms and the host at 13:59:50, the service reads 13:59:55, so an opening
// at 14:00:00 falls due in 5 seconds. Load calls this with the lock held, so it must not lock.
void TicketOffice::ScheduleOpenings() {
    using namespace std::chrono;
    const auto serviceNow = system_clock::now() + milliseconds(scenario_.clockOffsetMs);
    const auto steadyNow = Clock::now();
    for (const SaleOpening& opening : scenario_.openings) {
        const std::optional<long long> atMs = ChinaDateTimeMs(opening.at);
        if (!atMs) continue;  // a scenario file cannot hold one; a scenario built in code can
        const auto at = system_clock::time_point(milliseconds(*atMs));
        // An opening already past is due at once; its event still names its own moment.
        scheduled_.push_back({steadyNow + duration_cast<Clock::duration>(at - serviceNow),
                              {opening.trainCode, opening.date, opening.seatClass},
                              opening.count});
    }
}

// Takes the lock because Load may be replacing the scenario, and with it the offset.
std::chrono::system_clock::time_point TicketOffice::ServiceNow() const {
    const std::lock_guard lock(mutex_);
    return std::chrono::system_clock::now() + std::chrono::milliseconds(scenario_.clockOffsetMs);
}

// Replaces the scenario and drops all state built on the old one under a single lock, so no call
// sees a mixture. ScheduleOpenings comes last: it reads the new scenario_ and fills scheduled_,
// which must be empty by then.
void TicketOffice::Load(Scenario scenario) {
    const std::lock_guard lock(mutex_);
    scenario_ = std::move(scenario);
    signer_ = TokenSigner();  // tokens of the old timetable are void
    sessions_.clear();
    orders_.clear();
    accounts_.clear();
    seats_.clear();
    scheduled_.clear();
    releaseWatches_.clear();
    ScheduleOpenings();
}

int TicketOffice::EndSessions(const std::string& account) {
    const std::lock_guard lock(mutex_);
    // Erased, not just logged out: the client's JSESSIONID becomes unknown, so its next login
    // page hands out a fresh one, as after a lapse on the service.
    return static_cast<int>(std::erase_if(sessions_, [&](const auto& entry) {
        return entry.second.loggedIn && entry.second.account == account;
    }));
}

// The copy is made under the lock, so the caller can read it freely while a later Load swaps the
// original.
Scenario TicketOffice::CurrentScenario() const {
    const std::lock_guard lock(mutex_);
    return scenario_;
}

QueryLimits TicketOffice::Limits() const {
    const std::lock_guard lock(mutex_);
    return {scenario_.queriesPerSecondLimit, scenario_.banSeconds,
            scenario_.limitAnswer == "empty"};
}

// The table is built once, on first use. Handlers on rows marked false can receive a null session
// and must allow for it; those marked true run only with a logged-in one.
const std::map<std::string, std::pair<TicketOffice::Handler, bool>>& TicketOffice::Routes() {
    // path -> handler, and whether the path needs a logged-in session
    static const std::map<std::string, std::pair<Handler, bool>> routes = {
        {kLoginPagePath, {&TicketOffice::LoginPage, false}},
        {"/otn/passcodeNew/getPassCodeNew", {&TicketOffice::CaptchaImage, false}},
        {"/otn/passcodeNew/checkRandCodeAnsyn", {&TicketOffice::CheckCaptcha, false}},
        {"/otn/login/loginAysnSuggest", {&TicketOffice::LoginSuggest, false}},
        {"/otn/login/userLogin", {&TicketOffice::UserLogin, false}},
        {"/otn/login/checkUser", {&TicketOffice::CheckUser, true}},
        {"/otn/confirmPassenger/getPassengerDTOs", {&TicketOffice::Passengers, true}},
        {"/otn/leftTicket/queryZ", {&TicketOffice::QueryTickets, false}},
        {"/otn/leftTicket/submitOrderRequest", {&TicketOffice::SubmitOrder, true}},
        {"/otn/confirmPassenger/initDc", {&TicketOffice::OrderPageHtml, true}},
        {"/otn/confirmPassenger/checkOrderInfo", {&TicketOffice::CheckOrderInfo, true}},
        {"/otn/confirmPassenger/getQueueCount", {&TicketOffice::QueueCount, true}},
        {"/otn/confirmPassenger/confirmSingleForQueue", {&TicketOffice::ConfirmQueue, true}},
        {"/otn/confirmPassenger/queryOrderWaitTime", {&TicketOffice::WaitTime, true}},
        {"/otn/confirmPassenger/resultOrderForDcQueue", {&TicketOffice::ResultOrder, true}},
        {"/otn/queryOrder/queryMyOrderNoComplete", {&TicketOffice::UnfinishedOrders, true}},
        {"/otn/queryOrder/cancelNoCompleteMyOrder", {&TicketOffice::CancelOrder, true}},
        {"/otn/queryOrder/queryMyOrder", {&TicketOffice::MyOrders, true}},
        {"/otn/payOrder/init", {&TicketOffice::PaymentPage, false}},
        {"/otn/payOrder/paySubmit", {&TicketOffice::PayOrder, false}},
    };
    return routes;
}

bool TicketOffice::IsServicePath(const std::string& path) {
    return Routes().count(path) > 0;
}

ServiceReply TicketOffice::Handle(const ServiceCall& call) {
    const std::lock_guard lock(mutex_);
    // One reading of the clock serves the whole call, so Advance, lastSeen and any new session
    // agree on the time.
    now_ = Clock::now();
    Advance(now_);
    Session* session = FindSession(call.sessionId);
    // Refreshed before the handler runs, so the idle sweep in NewSession cannot erase the session
    // this pointer refers to.
    if (session != nullptr) session->lastSeen = now_;

    ServiceReply reply;
    reply.contentType = kJsonType;
    const auto route = Routes().find(call.path);
    if (route == Routes().end()) {
        reply.body = UnknownPathAnswer();
        reply.outcome = "unknown path";
    } else if (route->second.second && (session == nullptr || !session->loggedIn) &&
               scenario_.lapsedSessionToLoginPage) {
        // A path that needs a login gets this redirect only when the scenario asks for it;
        // otherwise the next branch refuses in JSON.
        reply.status = 302;
        reply.location = kLoginPagePath;
        reply.contentType = kHtmlType;
        reply.outcome = "not logged in: to the login page";
    } else if (route->second.second && (session == nullptr || !session->loggedIn)) {
        // checkUser answers with its flag; the order requests name the reason.
        reply.body = call.path == "/otn/login/checkUser" ? Envelope(OrderedJson{{"flag", false}})
                                                         : Refusal({text::kNotLoggedIn});
        reply.outcome = "not logged in";
    } else {
        // The handler's reply replaces the whole default one, content type included, so an empty
        // type has to be set to JSON again.
        reply = (this->*route->second.first)(call, session);
        if (reply.contentType.empty()) reply.contentType = kJsonType;
    }
    // A handler that called NewSession has already put the new id in the reply, and the old id
    // must not overwrite it.
    if (reply.session.empty() && session != nullptr) reply.session = session->id;
    return reply;
}

// Brings seats and orders up to `now`. Nothing here runs on a timer: changes wait until a call
// arrives, and are then applied in order of their due times, so the latest count for a seat key
// wins.
void TicketOffice::Advance(Clock::time_point now) {
    std::sort(scheduled_.begin(), scheduled_.end(),
              [](const ScheduledSeats& a, const ScheduledSeats& b) { return a.due < b.due; });
    while (!scheduled_.empty() && scheduled_.front().due <= now) {
        // Copied, because the erase below would leave a reference to the front element pointing at
        // something else.
        const ScheduledSeats change = scheduled_.front();
        scheduled_.erase(scheduled_.begin());
        SetSeatsLeft(change.key, change.count);
        // Logged with the due time rather than the time of the call that happened to apply it.
        LogSeats(change.key, change.count, change.due);
    }
    for (Order& order : orders_) {
        if (order.state == OrderState::kQueued && order.readyAt <= now) {
            if (scenario_.queueRefusal.empty()) {
                order.state = OrderState::kUnpaid;
            } else {
                // The state changes before the seats go back, so a later pass does not match this
                // order again and return them twice.
                order.state = OrderState::kRefused;
                order.refusal = scenario_.queueRefusal;
                ReturnSeat(order);
            }
        }
        // Tested after the queue step on purpose: an order ready at second 10 and lost at second
        // 40 goes from queued through unpaid to expired in one pass if the next call comes at
        // second 60.
        if (order.state == OrderState::kUnpaid && order.loseAt <= now) {
            order.state = OrderState::kExpired;
            ReturnSeat(order);
        }
    }
}

// The pointer refers into sessions_ and holds until that entry is erased; other insertions into
// the map do not move it.
Session* TicketOffice::FindSession(const std::string& id) {
    if (id.empty()) return nullptr;
    const auto it = sessions_.find(id);
    return it == sessions_.end() ? nullptr : &it->second;
}

// Adds a session that is not logged in by any step here, and writes its id and cookies into
// `reply`. Handle later leaves that id in place because it is not empty.
Session& TicketOffice::NewSession(ServiceReply& reply) {
    if (sessions_.size() >= kSessionLimit) {
        std::erase_if(sessions_, [&](const auto& entry) {
            return now_ - entry.second.lastSeen > kIdleSession;
        });
    }
    std::string id;
    // Draws again on a clash, since sessions_[id] would otherwise hand one client another's
    // session.
    do {
        id = RandomHex(32, true);
    } while (sessions_.count(id));
    Session& session = sessions_[id];
    session.id = id;
    session.lastSeen = now_;
    reply.session = id;
    reply.setCookies.push_back("JSESSIONID=" + id + "; Path=/otn");
    reply.setCookies.push_back("route=" + RandomHex(32, false) + "; Path=/");
    reply.setCookies.push_back("BIGipServerotn=" + RandomDigits(9) + "." + RandomDigits(5) +
                               ".0000; path=/");
    return session;
}

// Gives -1 for an unknown code. HasClass accepts that value and answers false, so SeatsLeft yields
// 0 without a check by the caller.
int TicketOffice::TrainIndex(const std::string& code) const {
    for (std::size_t i = 0; i < scenario_.trains.size(); ++i) {
        if (scenario_.trains[i].code == code) return static_cast<int>(i);
    }
    return -1;
}

// The sign test must come first, as it guards the index. There is no upper check: the index has to
// come from the present scenario.
bool TicketOffice::HasClass(int train, const std::string& seatClass) const {
    return train >= 0 && scenario_.trains[train].seats.count(seatClass) > 0;
}

// Reads the override for this train, date and class, or else the train's default. With a default
// of 20 and an override of 3 on one date, that date reads 3 and the others still 20.
int TicketOffice::SeatsLeft(int train, const std::string& date,
                            const std::string& seatClass) const {
    if (!HasClass(train, seatClass)) return 0;
    const Train& t = scenario_.trains[train];
    const auto it = seats_.find({t.code, date, seatClass});
    return it != seats_.end() ? it->second : t.seats.at(seatClass);
}

// Negative counts are stored as 0. A stored 0 is not the same as no entry: it hides the train's
// default and means sold out.
void TicketOffice::SetSeatsLeft(const SeatKey& key, int count) {
    seats_[key] = std::max(0, count);
}

// Writes the change in the form of a control request, whether it came from SetSeats or from a sale
// opening in the scenario.
void TicketOffice::LogSeats(const SeatKey& key, int count, Clock::time_point at) {
    Event event;
    event.timeUs = MonotonicMicros(at);
    event.method = "CONTROL";
    event.path = "/seats";
    event.query = "train=" + std::get<0>(key) + "&date=" + std::get<1>(key) +
                  "&class=" + std::get<2>(key) + "&count=" + std::to_string(count);
    event.source = "control";
    event.outcome = "seats set " + Quote(key) + " " + std::to_string(count);
    events_.Add(std::move(event));
}

bool TicketOffice::InClosure() const {
    if (!scenario_.nightlyClosure) return false;
    const int hour = ChinaHour(std::chrono::system_clock::now());
    const int start = scenario_.closureStartHour;
    const int end = scenario_.closureEndHour;
    // A start later than the end means the closure spans midnight: from 23 to 6, hours 23 and 2
    // are inside and 12 is outside. Equal hours give no closure.
    return start <= end ? (hour >= start && hour < end) : (hour >= start || hour < end);
}

bool TicketOffice::DateOnSale(const std::string& date) const {
    const int days = DaysBetween(ChinaDate(std::chrono::system_clock::now()), date);
    // The first day counts: with a window of 15, differences of 0 to 14 days pass, while 15 and -1
    // fail.
    return days >= 0 && days < scenario_.saleWindowDays;
}

// The result points into the orders_ vector, so adding an order can invalidate it. The same holds
// for the two lookups below.
Order* TicketOffice::OpenOrderOf(const std::string& account) {
    for (Order& order : orders_) {
        if (order.account == account &&
            (order.state == OrderState::kQueued || order.state == OrderState::kUnpaid)) {
            return &order;
        }
    }
    return nullptr;
}

// Searches from the back, so the order added last wins, whatever its state.
Order* TicketOffice::LatestOrderOf(const std::string& account) {
    for (auto it = orders_.rbegin(); it != orders_.rend(); ++it) {
        if (it->account == account) return &*it;
    }
    return nullptr;
}

Order* TicketOffice::OrderOfPage(const std::string& account, const std::string& pageToken) {
    for (Order& order : orders_) {
        // An empty token matches nothing; otherwise it would find any order of the account that
        // has no page token.
        if (order.account == account && !pageToken.empty() && order.pageToken == pageToken) {
            return &order;
        }
    }
    return nullptr;
}

// Adds to the present count instead of restoring an old one, so changes made since the order was
// placed survive: 3 left and an order of 2 tickets make 5. It does not check the state, so callers
// must call it once per order.
void TicketOffice::ReturnSeat(const Order& order) {
    const int left = SeatsLeft(order.train, order.date, order.seatClass);
    SetSeatsLeft({order.trainCode, order.date, order.seatClass},
                 left + static_cast<int>(order.tickets.size()));
}

std::set<SeatPlace> TicketOffice::HeldSeats(int train, const std::string& date,
                                            const std::string& seatClass) const {
    std::set<SeatPlace> held;
    for (const Order& order : orders_) {
        // Orders in other states, such as refused or expired, hold no places, so theirs can be
        // given out again.
        const bool holds = order.state == OrderState::kQueued ||
                           order.state == OrderState::kUnpaid || order.state == OrderState::kPaid;
        if (holds && order.train == train && order.date == date && order.seatClass == seatClass) {
            for (const OrderTicket& ticket : order.tickets) {
                held.insert({ticket.coachNo, ticket.seatName});
            }
        }
    }
    return held;
}

// The pointer refers into scenario_, so it must not be kept beyond the lock: Load replaces the
// accounts.
const Account* TicketOffice::FindAccount(const std::string& userName) const {
    for (const Account& a : scenario_.accounts) {
        if (a.userName == userName) return &a;
    }
    return nullptr;
}

void TicketOffice::SetSeats(const std::string& trainCode, const std::string& date,
                            const std::string& seatClass, int count,
                            std::chrono::milliseconds delay) {
    const std::lock_guard lock(mutex_);
    now_ = Clock::now();
    // Even an immediate change goes through the schedule, so it is logged like the rest. With a
    // delay of 0 it is due at now_, and the Advance below applies it before returning.
    scheduled_.push_back({now_ + delay, {trainCode, date, seatClass}, count});
    Advance(now_);
}

int TicketOffice::Seats(const std::string& trainCode, const std::string& date,
                        const std::string& seatClass) {
    const std::lock_guard lock(mutex_);
    now_ = Clock::now();
    // Without this, a change already due but not yet applied by another call would be missing from
    // the answer.
    Advance(now_);
    return SeatsLeft(TrainIndex(trainCode), date, seatClass);
}

}  // namespace railsim
