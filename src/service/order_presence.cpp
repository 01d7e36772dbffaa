#include "service/order_presence.h"

#include "service/answer_members.h"
#include "service/answer_parsers.h"
#include "service/json_text.h"
#include "transport/text_view.h"

namespace railgrab {
namespace {

constexpr std::string_view kUnpaidKey = "\"orderDBList\":[";
constexpr std::string_view kTicketKey = "{\"stationTrainDTO\":";
constexpr std::string_view kQueuedKey = "\"orderCacheDTO\":{";

// A date field holds the travel day first ("2019-02-01 00:00:00", "2019-02-01 09:00").
bool SameDay(const std::string& field, const std::string& day) {
    return !day.empty() && field.starts_with(day);
}

bool Field(std::string_view object, std::string_view key, const std::string& value) {
    return !value.empty() && JsonTextAfter(object, "\"" + std::string(key) + "\":\"") == value;
}

// The object that opens at `open`, or empty when it is cut short.
std::string_view ObjectAt(std::string_view text, std::size_t open) {
    const std::size_t end = JsonObjectEnd(text, open);
    return end == std::string_view::npos ? std::string_view() : text.substr(open, end - open);
}

// A ticket of an unpaid order: the train and passenger stand in objects of their own.
bool UnpaidTicketMatches(std::string_view ticket, const WantedOrder& wanted) {
    return Field(ticket, "station_train_code", wanted.trainCode) &&
           Field(ticket, "passenger_name", wanted.passengerName) &&
           (SameDay(JsonTextAfter(ticket, "\"start_train_date_page\":\""), wanted.trainDate) ||
            SameDay(JsonTextAfter(ticket, "\"train_date\":\""), wanted.trainDate));
}

bool ListsUnpaid(std::string_view answer, const WantedOrder& wanted) {
    const std::size_t list = answer.find(kUnpaidKey);
    if (list == std::string_view::npos) return false;
    for (std::size_t at = answer.find(kTicketKey, list); at != std::string_view::npos;
         at = answer.find(kTicketKey, at + 1)) {
        if (UnpaidTicketMatches(ObjectAt(answer, at), wanted)) return true;
    }
    return false;
}

// The queued order names its train and day once and its passengers in its tickets.
bool ShowsQueued(std::string_view answer, const WantedOrder& wanted) {
    const std::size_t key = answer.find(kQueuedKey);
    if (key == std::string_view::npos) return false;
    const std::string_view queued = ObjectAt(answer, key + kQueuedKey.size() - 1);
    if (!Field(queued, "stationTrainCode", wanted.trainCode) ||
        !SameDay(JsonTextAfter(queued, "\"trainDate\":\""), wanted.trainDate)) {
        return false;
    }
    constexpr std::string_view kPassengerKey = "\"passengerName\":\"";
    for (std::size_t at = queued.find(kPassengerKey); at != std::string_view::npos;
         at = queued.find(kPassengerKey, at + 1)) {
        if (Field(queued.substr(at), "passengerName", wanted.passengerName)) return true;
    }
    return false;
}

// One JSON object and nothing after it but blanks: an answer cut short or followed by junk
// may have lost the very order looked for.
bool WholeObject(std::string_view answer) {
    const std::string_view trimmed = TrimBlanks(answer);
    return trimmed.starts_with('{') && JsonObjectEnd(trimmed, 0) == trimmed.size();
}

}  // namespace

OrderPresence ReadOrderPresence(std::string_view answer, const WantedOrder& wanted) {
    if (ListsUnpaid(answer, wanted)) return OrderPresence::kListed;
    if (ShowsQueued(answer, wanted)) return OrderPresence::kQueued;
    const bool whole =
        WholeObject(answer) && MemberIs(answer, "status", true) && !HasServiceMessage(answer);
    return whole ? OrderPresence::kAbsent : OrderPresence::kUnknown;
}

}  // namespace railgrab
