// The order flow: order request, order page, order check, queue count, queue entry, the wait
// for the order number and the order result.

#include <cmath>

#include "answers.h"
#include "order_page.h"
#include "queue_date.h"
#include "seat_classes.h"
#include "seat_map.h"
#include "split_fields.h"
#include "ticket_office.h"

namespace railsim {
namespace {

// Leads an account from a chosen train to an order number. SubmitOrder checks the signed ticket
// secret and leaves a pending order in the session; OrderPageHtml copies it into a page under a
// new token, and the steps up to the queue entry find it by that token. CheckOrderInfo must accept
// the passengers before ConfirmQueue takes the seats, adds a queued order to orders_ and removes
// the page. QueueCount only reports. WaitTime and ResultOrder then read the order's state, which
// none of the methods here moves on from queued.
constexpr std::size_t kPagesPerSession = 32;
constexpr std::size_t kMaxTicketNum = 5;  // passengers in one order, as the order page says

ServiceReply JsonReply(std::string body, std::string outcome) {
    ServiceReply reply;
    reply.body = std::move(body);
    reply.outcome = std::move(outcome);
    return reply;
}

// Refuses through Refusal, whereas ErrMsg below sends an ordinary Envelope whose data says that
// the step failed. The steps differ in which of the two they answer with.
ServiceReply SubmitRefusal(const std::string& message) {
    return JsonReply(Refusal({message}), "refused: " + message);
}

ServiceReply ErrMsg(const std::string& message) {
    return JsonReply(Envelope(OrderedJson{{"errMsg", message}, {"submitStatus", false}}),
                     "refused: " + message);
}

// Joins eight random bytes, first byte highest, and drops the lowest bit. The shift clears the
// sign bit, so the id is never negative: eight bytes of 0xFF give 9223372036854775807.
long long RandomRequestId() {
    const std::string bytes = RandomBytes(8);
    unsigned long long v = 0;
    // Without the cast a byte from 0x80 up could be sign-extended and set all the higher bits.
    for (const char c : bytes) v = (v << 8) | static_cast<unsigned char>(c);
    return static_cast<long long>(v >> 1);
}

}  // namespace

// Stores the wish for a train in the session and takes no seat. A later request replaces the
// pending order, but pages already opened keep their own copy.
ServiceReply TicketOffice::SubmitOrder(const ServiceCall& call, Session* session) {
    if (InClosure()) return SubmitRefusal(text::kClosed);
    if (scenario_.oneOpenOrderPerAccount && OpenOrderOf(session->account) != nullptr) {
        return SubmitRefusal(text::kUnfinishedOrder);
    }
    const auto claims = signer_.Verify(Param(call, "secretStr"));
    // -1 covers both a secret that did not verify and a train that is not known, so the test below
    // needs one check for the index.
    const int train = claims ? TrainIndex(claims->trainCode) : -1;
    // The claims test must stay first, since the parts after it read through claims. The age limit
    // is in milliseconds: with tokenSeconds at 300, an age of 300000 still passes and 300001 is
    // stale.
    if (!claims || claims->kind != "secret" || train < 0 ||
        NowMs() - claims->issuedMs > scenario_.tokenSeconds * 1000LL ||
        claims->date != Param(call, "train_date") || !DateOnSale(claims->date)) {
        return SubmitRefusal(text::kStaleTicket);
    }
    // Issue time and salt are kept because OrderPageHtml needs both to build the leftTicket token.
    session->pending = PendingOrder{train,
                                    claims->date,
                                    Param(call, "query_from_station_name"),
                                    Param(call, "query_to_station_name"),
                                    claims->issuedMs,
                                    claims->salt};
    return JsonReply(Envelope("N"), "order request accepted");
}

// Each load makes a new page with its own token and key; the pending order stays in the session,
// so a reload works. Without a pending order the page is still stored, but the later steps refuse
// its token.
ServiceReply TicketOffice::OrderPageHtml(const ServiceCall&, Session* session) {
    OrderPageFacts facts;
    facts.token = RandomHex(32, false);
    OrderPage page;
    if (session->pending) {
        const PendingOrder& order = *session->pending;
        page.order = order;
        page.keyCheck = RandomHex(56, true);
        facts.hasOrder = true;
        facts.keyCheck = page.keyCheck;
        // The entry's own field 12, URL-encoded as it was there.
        facts.leftTicket = RemainingTicketToken(
            {"left", scenario_.trains[order.train].code, order.date, order.issuedMs, order.salt});
        facts.train = scenario_.trains[order.train];
        facts.date = order.date;
        facts.fromName = order.fromName;
        facts.toName = order.toName;
        // Classes the train does not have are skipped; a class that is sold out stays in the list
        // with its count.
        for (const SeatClassInfo& c : SeatClasses()) {
            if (!HasClass(order.train, c.name)) continue;
            facts.seats.push_back({c.name, c.code, FareFen(facts.train, c.name),
                                   SeatsLeft(order.train, order.date, c.name)});
        }
    }
    session->pages[facts.token] = page;
    session->pageOrder.push_back(facts.token);
    // Drops the oldest pages first: the 33rd load removes the first. A token already used up by
    // ConfirmQueue is still in pageOrder, and erasing it from pages again does nothing.
    while (session->pageOrder.size() > kPagesPerSession) {
        session->pages.erase(session->pageOrder.front());
        session->pageOrder.pop_front();
    }
    ServiceReply reply;
    reply.contentType = kHtmlType;
    reply.body = RenderOrderPage(facts);
    reply.outcome = facts.hasOrder ? "order page" : "order page without order";
    return reply;
}

// Checks the passengers of a page and keeps the result on it for ConfirmQueue. The page is written
// only after all checks have passed, so a refused call leaves it as it was.
ServiceReply TicketOffice::CheckOrderInfo(const ServiceCall& call, Session* session) {
    const auto it = session->pages.find(Param(call, "REPEAT_SUBMIT_TOKEN"));
    if (it == session->pages.end() || !it->second.order) return ErrMsg(text::kSystemBusy);
    // A reference, since the results must land in the session's page and not in a copy.
    OrderPage& page = it->second;
    AccountState& state = accounts_[session->account];
    const std::string today = ChinaDate(std::chrono::system_clock::now());
    // The limit itself already blocks: with a maximum of 3, the third cancellation of the day
    // stops further orders. A count from another day is ignored.
    if (state.cancelDay == today && state.cancels >= scenario_.maxCancelsPerDay) {
        return ErrMsg("对不起，由于您取消次数过多，今日将不能继续受理您的订票请求。" +
                      ChinaMonthDayTomorrow(std::chrono::system_clock::now()) +
                      "您可继续使用订票功能。");
    }
    const std::string ticketStr = Param(call, "passengerTicketStr");
    const std::string oldStr = Param(call, "oldPassengerStr");
    // One ticket text per passenger joined by "_"; one old-passenger text per passenger, each
    // ending in "_".
    const auto tickets = SplitFields(ticketStr, '_');
    // The closing "_" is cut off first, so that it does not count as a separator before one more
    // entry. A text without it gives an empty list, which cannot match one or more tickets.
    const auto olds = oldStr.ends_with('_') ? SplitFields(oldStr.substr(0, oldStr.size() - 1), '_')
                                            : std::vector<std::string>();
    if (tickets.size() > kMaxTicketNum || olds.size() != tickets.size()) {
        return ErrMsg(text::kIllegalOrder);
    }
    const Account* account = FindAccount(session->account);
    std::vector<OrderTicket> checked;
    std::string seatType;
    for (std::size_t i = 0; i < tickets.size(); ++i) {
        const auto t = SplitFields(tickets[i], ',');
        // A ticket text has eight fields: seat class code, "0", ticket type, name, ID type, ID
        // number, one that is not read here, and "N". The size test comes first because the fields
        // are then read by index.
        if (t.size() != 8 || t[1] != "0" || t[7] != "N" || olds[i].empty()) {
            return ErrMsg(text::kIllegalOrder);
        }
        // One order, one seat class for everyone.
        if (i == 0) seatType = t[0];
        const std::string seatClass = SeatClassOfCode(t[0]);
        // The size test is needed beside the text comparison: "10" also sorts between "1" and "4".
        if (t[0] != seatType || seatClass.empty() || !HasClass(page.order->train, seatClass) ||
            t[2] < "1" || t[2] > "4" || t[2].size() != 1) {
            return ErrMsg(text::kIllegalOrder);
        }
        const auto o = SplitFields(olds[i], ',');
        const Passenger* passenger = nullptr;
        // Both texts must agree with one and the same passenger saved in the account. If the
        // account is not found the loop does not run, and the answer is a passenger mismatch.
        for (std::size_t k = 0; account != nullptr && k < account->passengers.size(); ++k) {
            const Passenger& p = account->passengers[k];
            if (p.name == t[3] && p.idTypeCode == t[4] && p.idNo == t[5] && o.size() == 4 &&
                o[0] == p.name && o[1] == p.idTypeCode && o[2] == p.idNo && o[3] == p.type) {
                passenger = &p;
            }
        }
        if (passenger == nullptr) return ErrMsg(text::kPassengerMismatch);
        if (t[2] == "3" && passenger->type != "3") return ErrMsg(text::kNotStudent);
        // The same ID number twice in one order is refused, even with different ticket types.
        for (const OrderTicket& earlier : checked) {
            if (earlier.passenger.idNo == passenger->idNo) return ErrMsg(text::kIllegalOrder);
        }
        // Coach and seat stay empty until ConfirmQueue assigns them.
        checked.push_back({*passenger, t[2], "", ""});
    }
    page.checked = true;
    // Both texts are kept word for word: ConfirmQueue accepts only the same strings, so the
    // passengers cannot change after the check.
    page.ticketStr = ticketStr;
    page.oldStr = oldStr;
    page.seatType = seatType;
    page.seatClass = SeatClassOfCode(seatType);
    page.tickets = std::move(checked);
    OrderedJson data;
    data["ifShowPassCode"] = "N";
    // ConfirmQueue asks for the same rules again when it places the passengers, so what is offered
    // here and what is honoured there agree.
    const ChoiceRules rules =
        ChoiceRulesOf(scenario_.trains[page.order->train].code, page.seatClass);
    data["canChooseBeds"] = rules.beds ? "Y" : "N";
    data["canChooseSeats"] = rules.seats ? "Y" : "N";
    data["choose_Seats"] = "MOP9";
    data["isCanChooseMid"] = rules.middleBed ? "Y" : "N";
    data["ifShowPassCodeTime"] = "1";
    data["submitStatus"] = true;
    data["smokeStr"] = "";
    return JsonReply(Envelope(data), "order checked");
}

// Reports the queue and the seats left without holding anything. It needs a page with an order,
// but not one that has passed CheckOrderInfo.
ServiceReply TicketOffice::QueueCount(const ServiceCall& call, Session* session) {
    const auto it = session->pages.find(Param(call, "REPEAT_SUBMIT_TOKEN"));
    // An unknown or used page token: the service keeps "status":true and gives the reason.
    if (it == session->pages.end() || !it->second.order) {
        return JsonReply(Refusal({text::kSystemBusy}, true), "refused: bad token");
    }
    const PendingOrder& order = *it->second.order;
    const Train& train = scenario_.trains[order.train];
    const std::string seatClass = SeatClassOfCode(Param(call, "seatType"));
    const auto claims = signer_.Verify(Param(call, "leftTicket"));
    if (Param(call, "stationTrainCode") != train.code || Param(call, "train_no") != train.trainNo ||
        seatClass.empty() || !HasClass(order.train, seatClass)) {
        return JsonReply(Refusal({text::kIllegalRequest}), "refused: wrong train or class");
    }
    // A strict service reads train_date and holds it against the order's own travel date.
    if (QueueTrainDate(Param(call, "train_date")) != order.date) {
        return JsonReply(Refusal({text::kStaleTicket}, true), "refused: not the order's date");
    }
    if (!claims || claims->kind != "left" || claims->trainCode != train.code ||
        claims->date != order.date ||
        NowMs() - claims->issuedMs > scenario_.tokenSeconds * 1000LL) {
        return JsonReply(Refusal({text::kStaleTicket}), "refused: stale ticket token");
    }
    int queued = 0;
    for (const Order& o : orders_) {
        // Each matching order adds 1, whatever its number of passengers.
        queued += o.state == OrderState::kQueued && o.train == order.train &&
                  o.date == order.date && o.seatClass == seatClass;
    }
    const int left = SeatsLeft(order.train, order.date, seatClass);
    std::string ticket = std::to_string(left);
    // Standing places are reported behind the seats of these two classes when the train has them:
    // 12 seats and 30 standing places give "12,30".
    if ((seatClass == "二等座" || seatClass == "硬座") && HasClass(order.train, "无座")) {
        ticket += "," + std::to_string(SeatsLeft(order.train, order.date, "无座"));
    }
    OrderedJson data;
    data["count"] = std::to_string(queued);
    data["ticket"] = ticket;
    // "true" only when more orders are queued than seats are left: 3 against 2 gives "true", 2
    // against 2 gives "false".
    data["op_2"] = queued > left ? "true" : "false";
    data["countT"] = "0";
    data["op_1"] = "false";
    return JsonReply(Envelope(data), "queue count");
}

// Turns a checked page into a queued order. Page, texts, token age, open orders and seats are
// tested first; nothing is changed until all of them pass.
ServiceReply TicketOffice::ConfirmQueue(const ServiceCall& call, Session* session) {
    if (InClosure()) return ErrMsg(text::kClosed);
    const std::string token = Param(call, "REPEAT_SUBMIT_TOKEN");
    const auto it = session->pages.find(token);
    if (it == session->pages.end() || !it->second.order || !it->second.checked) {
        return ErrMsg(text::kIllegalOrder);
    }
    // A copy, because the page is erased from the session at the end while its tickets and pending
    // order are still read here.
    const OrderPage page = it->second;
    const PendingOrder& pending = *page.order;
    const Train& train = scenario_.trains[pending.train];
    // The page's token is still URL-encoded text, and a client form-encodes it once more.
    const auto claims = signer_.Verify(PercentDecode(Param(call, "leftTicketStr"), false));
    if (Param(call, "key_check_isChange") != page.keyCheck ||
        Param(call, "passengerTicketStr") != page.ticketStr ||
        Param(call, "oldPassengerStr") != page.oldStr || !claims || claims->kind != "left" ||
        claims->trainCode != train.code || claims->date != pending.date ||
        NowMs() - claims->issuedMs > scenario_.tokenSeconds * 1000LL) {
        return ErrMsg(text::kIllegalOrder);
    }
    // Asked again although SubmitOrder did so: another page of the same account may have led to an
    // order in the meantime.
    if (scenario_.oneOpenOrderPerAccount && OpenOrderOf(session->account) != nullptr) {
        return ErrMsg(text::kUnpaidOrder);
    }
    const int left = SeatsLeft(pending.train, pending.date, page.seatClass);
    // Sold out and too few for the group have separate messages: 0 left ends here, 2 left for 3
    // passengers ends at the next test.
    if (left <= 0) return ErrMsg(text::kQueueOverTickets);
    const int wanted = static_cast<int>(page.tickets.size());
    // Places for every passenger or for none.
    if (left < wanted) return ErrMsg(text::kTooFewTickets);

    // Taking the seats and queueing the order happen under the one lock: of two clients racing
    // for the last seat exactly one gets it.
    SetSeatsLeft({train.code, pending.date, page.seatClass}, left - wanted);
    Order order;
    order.sequenceNo = "E" + RandomDigits(9);
    order.account = session->account;
    order.train = pending.train;
    order.trainCode = train.code;
    order.date = pending.date;
    order.fromName = pending.fromName;
    order.toName = pending.toName;
    order.seatClass = page.seatClass;
    order.seatType = page.seatType;
    // The seat each buyer chose when it is free and the train and class let it be chosen,
    // another one otherwise: a preference never costs the ticket.
    std::set<SeatPlace> held = HeldSeats(pending.train, pending.date, page.seatClass);
    const ChoiceRules rules = ChoiceRulesOf(train.code, page.seatClass);
    const std::vector<PassengerChoice> choices = PassengerChoices(
        Param(call, "choose_seats"), Param(call, "seatDetailType"), page.tickets.size());
    int free = left;
    for (std::size_t i = 0; i < page.tickets.size(); ++i) {
        OrderTicket ticket = page.tickets[i];
        // TakeSeat gets the count as it was before this passenger: with 5 left, three passengers
        // pass 5, 4 and 3.
        const SeatPlace place =
            TakeSeat(page.seatClass, free--, held, rules, choices[i].seat, choices[i].berth);
        // Added at once, so that the next passenger of this order sees the place as taken.
        held.insert(place);
        ticket.coachNo = place.coach;
        ticket.seatName = place.name;
        order.tickets.push_back(std::move(ticket));
    }
    order.priceFen = FareFen(train, page.seatClass);
    order.orderTime = std::chrono::system_clock::now();
    // The time to pay starts when the order is queued, not when it gets its number, so the wait
    // uses up part of it. loseAt below follows the same rule on the clock of now_.
    order.loseTime = order.orderTime + std::chrono::seconds(scenario_.paySeconds);
    order.readyAt = now_ + std::chrono::seconds(scenario_.queueSeconds);
    order.loseAt = now_ + std::chrono::seconds(scenario_.paySeconds);
    order.requestId = RandomRequestId();
    // Lets WaitTime find the order by the page token after the page itself is gone.
    order.pageToken = token;
    orders_.push_back(order);
    // The token works once: a repeated confirmation finds no page and is refused, so the seats are
    // not taken twice.
    session->pages.erase(token);
    return JsonReply(Envelope(OrderedJson{{"submitStatus", true}}), "order taken");
}

// Answers the client's polling. waitTime carries the state: seconds or -100 while queued, -1 once
// there is an order number, -2 and -3 when there will be none.
ServiceReply TicketOffice::WaitTime(const ServiceCall& call, Session* session) {
    Order* order = OrderOfPage(session->account, Param(call, "REPEAT_SUBMIT_TOKEN"));
    // A token that leads to no order falls back to the account's latest order.
    if (order == nullptr) order = LatestOrderOf(session->account);
    OrderedJson data;
    data["queryOrderWaitTimeStatus"] = true;
    data["count"] = 0;
    if (order == nullptr || order->state == OrderState::kRefused ||
        order->state == OrderState::kCancelled || order->state == OrderState::kExpired) {
        const bool refused = order != nullptr && order->state == OrderState::kRefused;
        const std::string msg = order == nullptr ? text::kNoQueuedOrder
                                : refused        ? order->refusal
                                                 : text::kOrderCancelled;
        // -2 stands for a refused order or none at all, -3 for one that was cancelled or has
        // expired.
        data["waitTime"] = refused || order == nullptr ? -2 : -3;
        data["requestId"] = order != nullptr ? order->requestId : 0;
        data["errorcode"] = "0";
        data["msg"] = msg;
        data["waitCount"] = 0;
        data["tourFlag"] = "dc";
        data["orderId"] = nullptr;
        return JsonReply(Envelope(data), "queue refused: " + msg);
    }
    if (order->state == OrderState::kQueued) {
        const double left = std::chrono::duration<double>(order->readyAt - now_).count();
        // The first question gets -100, later ones the seconds rounded up: 2.1 s gives 3, so a
        // remaining fraction is not reported as 0.
        data["waitTime"] = order->askedWait ? static_cast<int>(std::ceil(left)) : -100;
        order->askedWait = true;
        data["requestId"] = order->requestId;
        data["waitCount"] = 1;
        data["tourFlag"] = "dc";
        data["orderId"] = nullptr;
        return JsonReply(Envelope(data), "queued");
    }
    // Only unpaid and paid orders get this far, and both hand out their number.
    data["waitTime"] = -1;
    data["requestId"] = order->requestId;
    data["waitCount"] = 0;
    data["tourFlag"] = "dc";
    data["orderId"] = order->sequenceNo;
    return JsonReply(Envelope(data), "order id " + order->sequenceNo);
}

// Confirms the order number only while the order is unpaid; a paid or cancelled one is answered
// like an unknown number.
ServiceReply TicketOffice::ResultOrder(const ServiceCall& call, Session* session) {
    const std::string sequenceNo = Param(call, "orderSequence_no");
    for (const Order& order : orders_) {
        if (order.account == session->account && order.sequenceNo == sequenceNo &&
            order.state == OrderState::kUnpaid) {
            return JsonReply(Envelope(OrderedJson{{"submitStatus", true}}), "order result");
        }
    }
    return JsonReply(Envelope(OrderedJson{{"submitStatus", false}}, true, {text::kNoSuchOrder}),
                     "refused: no such order");
}

}  // namespace railsim
