// The account's orders: the unfinished one, its cancellation and the order list.

#include "answers.h"
#include "order_page.h"
#include "seat_classes.h"
#include "ticket_office.h"

namespace railsim {
namespace {

// Turns stored orders into the JSON a client reads, and cancels unpaid ones. The service methods
// pick the session account's orders out of orders_, join each with its train through the index
// o.train, and wrap the result in an Envelope. Orders past the queue take the full form of
// OrderJson with TicketJson; a queued one takes the shorter form of OrderCacheJson. Orders()
// stands apart: it lists the orders of every account, and it locks mutex_, sets now_ and calls
// Advance itself, which the service methods here do not do.
const char* StateName(OrderState state) {
    switch (state) {
        case OrderState::kQueued:
            return "queued";
        case OrderState::kUnpaid:
            return "unpaid";
        case OrderState::kPaid:
            return "paid";
        case OrderState::kCancelled:
            return "cancelled";
        case OrderState::kExpired:
            return "expired";
        case OrderState::kRefused:
            return "refused";
    }
    return "";
}

// The default stands for cancelled orders: MyOrders drops queued and refused ones before they get
// here, and UnfinishedOrders passes unpaid ones only. A newly added state would show as cancelled
// until it gets its own case.
const char* TicketStatusName(OrderState state) {
    switch (state) {
        case OrderState::kUnpaid:
            return "待支付";
        case OrderState::kPaid:
            return "已支付";
        case OrderState::kExpired:
            return "超时未支付";
        default:
            return "已取消";
    }
}

// Code "1" has no line of its own and takes the last return, as would an unknown code.
// CheckOrderInfo lets only "1" to "4" into an order.
const char* TicketTypeName(const std::string& code) {
    if (code == "2") return "儿童票";
    if (code == "3") return "学生票";
    if (code == "4") return "残军票";
    return "成人票";
}

// The passengers' names in the order's own order.
OrderedJson PassengerNames(const Order& o) {
    // Started as an array, so that an order without tickets would give [] and not null.
    OrderedJson names = OrderedJson::array();
    for (const OrderTicket& ticket : o.tickets) names.push_back(ticket.passenger.name);
    return names;
}

// One passenger's ticket. Train, dates, class and price come from the order and are the same on
// each ticket; passenger, coach, seat and ticket type are the ticket's own. The number is the
// ticket's place in the order, counted from 1.
OrderedJson TicketJson(const Order& o, const Train& train, const OrderTicket& ticket,
                       std::size_t number) {
    const std::string orderDate = ChinaDateTime(o.orderTime);
    // The same condition CancelOrder searches by, so "Y" is shown just where a cancellation can
    // succeed.
    const bool open = o.state == OrderState::kUnpaid;
    OrderedJson trainDto;
    trainDto["train_no"] = train.trainNo;
    OrderedJson station;
    station["trainDTO"] = trainDto;
    station["station_train_code"] = train.code;
    station["from_station_telecode"] = train.from;
    station["from_station_name"] = o.fromName;
    // Only the time of day counts here, the date is a fixed filler: "08:05" becomes "1970-01-01
    // 08:05:00". The travel date is in train_date.
    station["start_time"] = "1970-01-01 " + train.depart + ":00";
    station["to_station_telecode"] = train.to;
    station["to_station_name"] = o.toName;
    station["arrive_time"] = "1970-01-01 " + train.arrive + ":00";
    station["distance"] = "1318";
    OrderedJson passenger;
    passenger["passenger_name"] = ticket.passenger.name;
    passenger["passenger_id_type_code"] = ticket.passenger.idTypeCode;
    passenger["passenger_id_type_name"] = ticket.passenger.idTypeName;
    passenger["passenger_id_no"] = ticket.passenger.idNo;
    passenger["total_times"] = "98";
    OrderedJson t;
    t["stationTrainDTO"] = station;
    t["passengerDTO"] = passenger;
    // The one-based number keeps the tickets of one order apart. Order "E123456789", ticket 1,
    // coach "05" and a seat name starting with "12" give "E123456789105012".
    t["ticket_no"] =
        o.sequenceNo + std::to_string(number) + ticket.coachNo + "0" + ticket.seatName.substr(0, 2);
    t["sequence_no"] = o.sequenceNo;
    t["batch_no"] = "1";
    t["train_date"] = o.date + " 00:00:00";
    t["coach_no"] = ticket.coachNo;
    t["coach_name"] = ticket.coachNo;
    t["seat_no"] = ticket.seatName.substr(0, 3);
    t["seat_name"] = ticket.seatName;
    t["seat_flag"] = "0";
    t["seat_type_code"] = o.seatType;
    t["seat_type_name"] = o.seatClass;
    t["ticket_type_code"] = ticket.ticketType;
    t["ticket_type_name"] = TicketTypeName(ticket.ticketType);
    t["reserve_time"] = orderDate;
    t["limit_time"] = orderDate;
    // The payment deadline goes out under two names, here and in pay_limit_time; limit_time above
    // holds the order time instead.
    t["lose_time"] = ChinaDateTime(o.loseTime);
    t["pay_limit_time"] = ChinaDateTime(o.loseTime);
    // The fare of one ticket in fen, as a number; OrderJson works out the sum for the order.
    t["ticket_price"] = o.priceFen;
    t["ticket_status_name"] = TicketStatusName(o.state);
    t["cancel_flag"] = open ? "Y" : "N";
    t["start_train_date_page"] = o.date + " " + train.depart;
    t["str_ticket_price_page"] = Yuan(o.priceFen, 1);
    t["start_time_page"] = train.depart;
    t["arrive_time_page"] = train.arrive;
    t["return_flag"] = "N";
    t["resign_flag"] = "4";
    return t;
}

// The full form of an order, shared by the unfinished list and the order list, so a changed field
// shows in both.
OrderedJson OrderJson(const Order& o, const Train& train) {
    const std::string orderDate = ChinaDateTime(o.orderTime);
    // priceFen is per passenger: 55350 fen with three tickets gives 166050. The cast keeps the
    // product a signed int.
    const int totalFen = o.priceFen * static_cast<int>(o.tickets.size());
    const bool open = o.state == OrderState::kUnpaid;
    OrderedJson tickets = OrderedJson::array();
    for (std::size_t i = 0; i < o.tickets.size(); ++i) {
        tickets.push_back(TicketJson(o, train, o.tickets[i], i + 1));
    }
    OrderedJson j;
    j["sequence_no"] = o.sequenceNo;
    j["order_date"] = orderDate;
    j["ticket_totalnum"] = o.tickets.size();
    j["ticket_price_all"] = totalFen;
    j["cancel_flag"] = open ? "Y" : "N";
    j["resign_flag"] = "4";
    j["return_flag"] = "N";
    j["print_eticket_flag"] = "N";
    j["pay_flag"] = open ? "Y" : "N";
    j["pay_resign_flag"] = "N";
    j["confirm_flag"] = "N";
    j["tickets"] = tickets;
    j["reserve_flag_query"] = "p";
    j["if_show_resigning_info"] = "N";
    j["recordCount"] = "1";
    j["isNeedSendMailAndMsg"] = "N";
    j["array_passser_name_page"] = PassengerNames(o);
    // The braces make a JSON array with one name in it; without them the field would be a plain
    // string.
    j["from_station_name_page"] = {o.fromName};
    j["to_station_name_page"] = {o.toName};
    j["start_train_date_page"] = o.date + " " + train.depart;
    j["start_time_page"] = train.depart;
    j["arrive_time_page"] = train.arrive;
    j["train_code_page"] = train.code;
    j["ticket_total_price_page"] = Yuan(totalFen, 1);
    j["come_go_traveller_order_page"] = "N";
    j["canOffLinePay"] = "N";
    j["if_deliver"] = "N";
    j["insure_query_no"] = "";
    return j;
}

// The form for an order still in the queue. It carries neither order number, coach nor seat,
// though ConfirmQueue has already set them; the client sees the class, the passengers and the
// wait.
OrderedJson OrderCacheJson(const Order& o, const Train& train, Clock::time_point now) {
    OrderedJson tickets = OrderedJson::array();
    for (const OrderTicket& t : o.tickets) {
        OrderedJson ticket;
        ticket["seatTypeName"] = o.seatClass;
        ticket["passengerName"] = t.passenger.name;
        ticket["passengerIdTypeName"] = t.passenger.idTypeName;
        ticket["seatTypeCode"] = o.seatType;
        ticket["ticketTypeName"] = TicketTypeName(t.ticketType);
        tickets.push_back(ticket);
    }
    OrderedJson j;
    j["requestId"] = o.requestId;
    j["userId"] = 0;
    j["number"] = o.tickets.size();
    j["tourFlag"] = "dc";
    j["requestTime"] = ChinaDateTime(o.orderTime);
    j["queueOffset"] = 0;
    j["queueName"] = "ORDER_QUEUE_" + train.from;
    j["trainDate"] = o.date + " 00:00:00";
    j["startTime"] = "1970-01-01 " + train.depart + ":00";
    j["stationTrainCode"] = train.code;
    j["fromStationCode"] = train.from;
    j["fromStationName"] = o.fromName;
    j["toStationCode"] = train.to;
    j["toStationName"] = o.toName;
    j["status"] = 1;
    j["modifyTime"] = ChinaDateTime(o.orderTime);
    // Whole seconds until readyAt, cut towards zero: 3.9 s gives 3. Once readyAt has passed the
    // difference is negative and 0 is sent. The explicit long long is needed because the literal 0
    // and count() may differ in type.
    j["waitTime"] = std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::seconds>(o.readyAt - now).count());
    j["waitCount"] = 1;
    j["ticketCount"] = o.tickets.size();
    j["tickets"] = tickets;
    j["array_passser_name_page"] = PassengerNames(o);
    return j;
}

}  // namespace

// Picks one of three answers, told apart by to_page and by which key is present: orderDBList for
// unpaid orders, orderCacheDTO for a queued one, neither when nothing is open.
ServiceReply TicketOffice::UnfinishedOrders(const ServiceCall&, Session* session) {
    ServiceReply reply;
    // Unpaid orders are listed; one still queued shows only while nothing waits for payment.
    // Several open orders happen only with the one-order rule switched off.
    OrderedJson unpaid = OrderedJson::array();
    const Order* queued = nullptr;
    for (const Order& o : orders_) {
        if (o.account != session->account) continue;
        if (o.state == OrderState::kUnpaid)
            unpaid.push_back(OrderJson(o, scenario_.trains[o.train]));
        // The null test keeps the first queued order found; later ones are passed over, as
        // orderCacheDTO holds a single order.
        if (o.state == OrderState::kQueued && queued == nullptr) queued = &o;
    }
    OrderedJson data;
    if (!unpaid.empty()) {
        data["orderDBList"] = unpaid;
        data["to_page"] = "db";
        reply.outcome = "unfinished order";
    } else if (queued != nullptr) {
        data["orderCacheDTO"] = OrderCacheJson(*queued, scenario_.trains[queued->train], now_);
        data["to_page"] = "cache";
        reply.outcome = "order queued";
    } else {
        // Here "db" comes without orderDBList, and the absent key is what says that there is no
        // order.
        data["to_page"] = "db";
        reply.outcome = "no unfinished order";
    }
    reply.body = Envelope(data);
    return reply;
}

// Cancels an order only when it is unpaid, belongs to the session's account and is named by
// sequence_no. A queued or paid order gets the same refusal as an unknown number.
ServiceReply TicketOffice::CancelOrder(const ServiceCall& call, Session* session) {
    ServiceReply reply;
    Order* order = nullptr;
    for (Order& o : orders_) {
        if (o.account == session->account && o.state == OrderState::kUnpaid &&
            o.sequenceNo == Param(call, "sequence_no")) {
            order = &o;
        }
    }
    if (order == nullptr || Param(call, "cancel_flag") != "cancel_order") {
        reply.body = Refusal({text::kNoSuchOrder});
        reply.outcome = "refused: no such order";
        return reply;
    }
    // Once the state has changed, a repeated request no longer finds the order, so its seats are
    // returned once and the cancellation is counted once.
    order->state = OrderState::kCancelled;
    ReturnSeat(*order);
    AccountState& state = accounts_[session->account];
    const std::string today = ChinaDate(std::chrono::system_clock::now());
    // The counter holds for one day in China and is reset only when the next cancellation comes: 3
    // from yesterday becomes 0 here and 1 below. CheckOrderInfo compares the day as well, so an
    // old count does not block anyone.
    if (state.cancelDay != today) state = AccountState{today, 0};
    ++state.cancels;
    reply.body = Envelope(OrderedJson{{"existError", "N"}});
    reply.outcome = "order cancelled";
    return reply;
}

// Lists the account's orders between two dates, both days included, without paging.
ServiceReply TicketOffice::MyOrders(const ServiceCall& call, Session* session) {
    const std::string start = Param(call, "queryStartDate");
    const std::string end = Param(call, "queryEndDate");
    // Type "2" filters by travel date; another value, or none, filters by the day the order was
    // made.
    const bool byTravelDate = Param(call, "queryType") == "2";
    OrderedJson list = OrderedJson::array();
    for (const Order& o : orders_) {
        // Queued and refused orders are left out; unpaid, paid, cancelled and expired ones are
        // listed.
        if (o.account != session->account || o.state == OrderState::kQueued ||
            o.state == OrderState::kRefused) {
            continue;
        }
        const std::string day = byTravelDate ? o.date : ChinaDate(o.orderTime);
        // An empty bound leaves that side open. The dates are compared as text, which follows the
        // calendar only while both sides are zero-padded year-month-day: "2030-03-09" sorts before
        // "2030-03-10", but "2030-3-9" would not.
        if ((!start.empty() && day < start) || (!end.empty() && day > end)) continue;
        list.push_back(OrderJson(o, scenario_.trains[o.train]));
    }
    OrderedJson data;
    data["OrderDTODataList"] = list;
    data["order_total_number"] = std::to_string(list.size());
    ServiceReply reply;
    reply.body = Envelope(data);
    reply.outcome = "orders";
    return reply;
}

nlohmann::json TicketOffice::Orders() {
    const std::lock_guard lock(mutex_);
    now_ = Clock::now();
    // Runs on the fresh now_ and before the loop, so that the states it changes are already in
    // this list.
    Advance(now_);
    nlohmann::json list = nlohmann::json::array();
    for (const Order& o : orders_) {
        nlohmann::json tickets = nlohmann::json::array();
        for (const OrderTicket& t : o.tickets) {
            // Pairs that each begin with a string become one JSON object, not an array of arrays.
            tickets.push_back({{"passenger", t.passenger.name},
                               {"ticketType", t.ticketType},
                               {"coach", t.coachNo},
                               {"seat", t.seatName}});
        }
        // The first ticket's passenger and place stand beside the list: an order holds one
        // ticket at least.
        const OrderTicket& first = o.tickets.front();
        // priceFen in this list is the sum over all tickets, unlike the field of the same name in
        // Order, which is per passenger.
        list.push_back({{"sequenceNo", o.sequenceNo},
                        {"account", o.account},
                        {"train", o.trainCode},
                        {"date", o.date},
                        {"seatClass", o.seatClass},
                        {"coach", first.coachNo},
                        {"seat", first.seatName},
                        {"passenger", first.passenger.name},
                        {"tickets", tickets},
                        {"state", StateName(o.state)},
                        {"orderTime", ChinaDateTime(o.orderTime)},
                        {"loseTime", ChinaDateTime(o.loseTime)},
                        {"priceFen", o.priceFen * static_cast<int>(o.tickets.size())}});
    }
    return list;
}

}  // namespace railsim
