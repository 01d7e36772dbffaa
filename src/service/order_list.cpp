/*
 * Turns an order-list answer into one flat record per ticket. ParseOrderList finds the list, has
 * TicketObjects cut the answer into ticket views, and reads each column with Field. The views
 * point into the answer and copy nothing, so the answer must outlive them.
 */
#include <algorithm>

#include "service/answer_parsers.h"
#include "service/json_text.h"

namespace railgrab {
namespace {

constexpr std::string_view kListKey = "\"OrderDTODataList\":[";
// Begins with the ticket's own brace, so a match is also the position where ObjectEnd starts
// counting.
constexpr std::string_view kTicketKey = "{\"stationTrainDTO\":";

// The end of the JSON object that opens at `open`; the end of `text` when it is cut short.
std::size_t ObjectEnd(std::string_view text, std::size_t open) {
    // npos is the largest size_t, so min turns a missing end into the end of the text.
    return std::min(JsonObjectEnd(text, open), text.size());
}

// Matches only a quoted value; a number or null leaves the field empty.
std::string Field(std::string_view object, std::string_view key) {
    return JsonTextAfter(object, "\"" + std::string(key) + "\":\"");
}

}  // namespace

StepResult ParseOrderList(std::string_view answer, std::vector<FinishedOrderRecord>& orders) {
    if (HasServiceMessage(answer)) return StepRefused(ServiceMessage(answer));
    const std::size_t list = answer.find(kListKey);
    if (list == std::string_view::npos) return {StepOutcome::kUnreadable, {}};
    // An order lists its tickets, one row each; the order date stands in the order before
    // its tickets, the rest in each ticket.
    for (const std::string_view ticket : TicketObjects(answer, list + kListKey.size())) {
        // The ticket is a view into the answer, so the pointer difference is its offset there.
        const std::size_t at = static_cast<std::size_t>(ticket.data() - answer.data());
        const std::string_view before = answer.substr(list, at - list);
        // Searching backwards finds the nearest date before the ticket, so the second ticket of an
        // order gets the same date as the first.
        const std::size_t dateAt = before.rfind("\"order_date\":\"");
        FinishedOrderRecord o;
        o.sequenceNo = Field(ticket, "sequence_no");
        if (dateAt != std::string_view::npos)
            o.orderDate = Field(before.substr(dateAt), "order_date");
        o.trainDate = Field(ticket, "start_train_date_page");
        o.trainCode = Field(ticket, "station_train_code");
        o.fromStation = Field(ticket, "from_station_name");
        o.toStation = Field(ticket, "to_station_name");
        o.passengerName = Field(ticket, "passenger_name");
        o.seatClass = Field(ticket, "seat_type_name");
        o.coachName = Field(ticket, "coach_name");
        o.seatName = Field(ticket, "seat_name");
        o.price = Field(ticket, "str_ticket_price_page");
        o.state = Field(ticket, "ticket_status_name");
        orders.push_back(std::move(o));
    }
    return StepOk();
}

std::vector<std::string_view> TicketObjects(std::string_view answer, std::size_t from) {
    std::vector<std::string_view> tickets;
    std::size_t at = from;
    while ((at = answer.find(kTicketKey, at)) != std::string_view::npos) {
        const std::size_t end = ObjectEnd(answer, at);
        tickets.push_back(answer.substr(at, end - at));
        // Resumes after the whole object; for a ticket cut short that is the end of the answer,
        // and the loop stops.
        at = end;
    }
    return tickets;
}

}  // namespace railgrab
