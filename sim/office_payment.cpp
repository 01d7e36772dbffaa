// The payment page of an unpaid order and its pay button. A browser opened by the program
// carries none of the program's cookies, so the page finds the order by its number alone, as
// a payment link does; the button's form marks the order paid.

#include <string>

#include "answers.h"
#include "order_page.h"
#include "ticket_office.h"

namespace railsim {
namespace {

// Shows an unpaid order as an HTML page and marks it paid when the page's form is sent.
// PaymentPage writes the order number into a hidden field, and the form posts it to PayOrder. Both
// look the order up with UnpaidOrder, so an order that is paid, cancelled or expired counts as not
// found.
std::string HtmlText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Works byte by byte, which leaves Chinese text whole: in UTF-8 the bytes of such
        // characters never equal one of these four signs.
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Puts title and body in as they are, since the body holds markup; callers pass variable text
// through HtmlText first.
std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body><h1>" + title + "</h1>" + body + "</body></html>";
}

ServiceReply HtmlReply(std::string body, std::string outcome) {
    ServiceReply reply;
    reply.contentType = kHtmlType;
    reply.body = std::move(body);
    reply.outcome = std::move(outcome);
    return reply;
}

}  // namespace

// Gives a pointer into orders_, so that PayOrder can change the order itself, or null. An empty
// number matches nothing.
Order* TicketOffice::UnpaidOrder(const std::string& sequenceNo) {
    for (Order& o : orders_) {
        if (o.state == OrderState::kUnpaid && !sequenceNo.empty() && o.sequenceNo == sequenceNo) {
            return &o;
        }
    }
    return nullptr;
}

ServiceReply TicketOffice::PaymentPage(const ServiceCall& call, Session*) {
    const std::string seq = Param(call, "sequence_no");
    const Order* order = UnpaidOrder(seq);
    if (order == nullptr) {
        return HtmlReply(Page("订单支付", "<p>没有待支付的订单：" + HtmlText(seq) + "</p>"),
                         "payment page: no unpaid order");
    }
    std::string tickets;
    for (const OrderTicket& ticket : order->tickets) {
        tickets += "<p>" + HtmlText(ticket.passenger.name) + " " + HtmlText(order->seatClass) +
                   " " + HtmlText(ticket.seatName) + "</p>";
    }
    // The page shows the sum for all passengers, as priceFen is the fare of one.
    const int totalFen = order->priceFen * static_cast<int>(order->tickets.size());
    const std::string body =
        "<p>订单号：" + HtmlText(order->sequenceNo) + "</p><p>" + HtmlText(order->date) + " " +
        HtmlText(order->trainCode) + " " + HtmlText(order->fromName) + "-" +
        HtmlText(order->toName) + "</p>" + tickets + "<p>金额：" + Yuan(totalFen, 1) + "元，请在" +
        ChinaDateTime(order->loseTime) +
        "前支付</p><form method=\"post\" action=\"/otn/payOrder/paySubmit\">"
        "<input type=\"hidden\" name=\"sequence_no\" value=\"" +
        HtmlText(order->sequenceNo) + "\"><button type=\"submit\">确认支付</button></form>";
    return HtmlReply(Page("订单支付", body), "payment page " + order->sequenceNo);
}

ServiceReply TicketOffice::PayOrder(const ServiceCall& call, Session*) {
    // Only a POST can pay. Opening the address with another method leaves the order null and ends
    // on the failure page.
    Order* order = call.method == "POST" ? UnpaidOrder(Param(call, "sequence_no")) : nullptr;
    if (order == nullptr) {
        return HtmlReply(Page("支付失败", "<p>订单不存在、已支付或已失效</p>"), "payment refused");
    }
    // After this UnpaidOrder no longer finds the order, so sending the form a second time gets the
    // failure page while the order stays paid.
    order->state = OrderState::kPaid;
    return HtmlReply(
        Page("支付成功", "<p>订单 " + HtmlText(order->sequenceNo) + " 已支付，祝您旅途愉快</p>"),
        "order paid " + order->sequenceNo);
}

}  // namespace railsim
