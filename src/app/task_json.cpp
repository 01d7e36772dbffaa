#include "app/task_json.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace railgrab {
namespace {

using nlohmann::json;

// Each enumeration's words in the file.
template <class E, std::size_t N>
using Words = std::array<std::pair<E, std::string_view>, N>;

constexpr Words<TicketType, 4> kTicketTypeWords{
    {{TicketType::kAdult, "adult"},
     {TicketType::kChild, "child"},
     {TicketType::kStudent, "student"},
     {TicketType::kDisabledSoldier, "disabledSoldier"}}};
constexpr Words<Berth, 3> kBerthWords{
    {{Berth::kUpper, "upper"}, {Berth::kMiddle, "middle"}, {Berth::kLower, "lower"}}};
constexpr Words<TicketPurpose, 2> kPurposeWords{
    {{TicketPurpose::kAdult, "adult"}, {TicketPurpose::kStudent, "student"}}};
constexpr Words<PriorityRule, 2> kPriorityWords{
    {{PriorityRule::kTrainFirst, "trainFirst"}, {PriorityRule::kSeatClassFirst, "seatClassFirst"}}};

template <class E, std::size_t N>
std::string WordOf(const Words<E, N>& words, E value) {
    for (const auto& [item, word] : words) {
        if (item == value) return std::string(word);
    }
    return {};
}

template <class E, std::size_t N>
bool ReadWord(const json& object, const char* key, const Words<E, N>& words, E& out) {
    std::string text;
    if (!ReadJsonString(object, key, text)) return false;
    for (const auto& [item, word] : words) {
        if (word == text) {
            out = item;
            return true;
        }
    }
    return false;
}

bool ReadStrings(const json& object, const char* key, std::vector<std::string>& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return false;
    for (const json& item : *it) {
        if (!item.is_string()) return false;
        out.push_back(item.get<std::string>());
    }
    return true;
}

bool ReadStation(const json& object, const char* key, TripStation& out) {
    const auto it = object.find(key);
    return it != object.end() && it->is_object() && ReadJsonString(*it, "name", out.name) &&
           ReadJsonString(*it, "telecode", out.telecode);
}

bool ReadPassenger(const json& object, TripPassenger& out) {
    return object.is_object() && ReadJsonString(object, "name", out.name) &&
           ReadJsonString(object, "type", out.typeCode) &&
           ReadJsonString(object, "typeName", out.typeName) &&
           ReadJsonString(object, "idType", out.idTypeCode) &&
           ReadJsonString(object, "idTypeName", out.idTypeName) &&
           ReadJsonString(object, "idNo", out.idNo) &&
           ReadWord(object, "ticketType", kTicketTypeWords, out.ticketType);
}

// A wish has its class and at most one of a seat position and a berth.
bool ReadSeat(const json& object, SeatWish& out) {
    if (!object.is_object() || !ReadJsonString(object, "class", out.classCode)) return false;
    if (object.contains("seatPosition") &&
        !ReadJsonString(object, "seatPosition", out.seatPosition)) {
        return false;
    }
    if (object.contains("berth")) {
        Berth berth{};
        if (!ReadWord(object, "berth", kBerthWords, berth)) return false;
        out.berth = berth;
    }
    return true;
}

template <class T, class Read>
bool ReadList(const json& object, const char* key, std::vector<T>& out, Read read) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return false;
    for (const json& item : *it) {
        T value{};
        if (!read(item, value)) return false;
        out.push_back(std::move(value));
    }
    return true;
}

}  // namespace

bool ReadJsonString(const json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

json TaskToJson(const TripTask& task) {
    json passengers = json::array();
    for (const TripPassenger& p : task.passengers) {
        passengers.push_back({{"name", p.name},
                              {"type", p.typeCode},
                              {"typeName", p.typeName},
                              {"idType", p.idTypeCode},
                              {"idTypeName", p.idTypeName},
                              {"idNo", p.idNo},
                              {"ticketType", WordOf(kTicketTypeWords, p.ticketType)}});
    }
    json seats = json::array();
    for (const SeatWish& wish : task.seats) {
        json seat = {{"class", wish.classCode}};
        if (!wish.seatPosition.empty()) seat["seatPosition"] = wish.seatPosition;
        if (wish.berth) seat["berth"] = WordOf(kBerthWords, *wish.berth);
        seats.push_back(std::move(seat));
    }
    return {{"from", {{"name", task.from.name}, {"telecode", task.from.telecode}}},
            {"to", {{"name", task.to.name}, {"telecode", task.to.telecode}}},
            {"dates", task.travelDates},
            {"trains", task.trainCodes},
            {"passengers", std::move(passengers)},
            {"seats", std::move(seats)},
            {"purpose", WordOf(kPurposeWords, task.purpose)},
            {"priority", WordOf(kPriorityWords, task.priority)}};
}

bool TaskFromJson(const json& object, TripTask& task) {
    return object.is_object() && ReadStation(object, "from", task.from) &&
           ReadStation(object, "to", task.to) && ReadStrings(object, "dates", task.travelDates) &&
           ReadStrings(object, "trains", task.trainCodes) &&
           ReadList(object, "passengers", task.passengers, ReadPassenger) &&
           ReadList(object, "seats", task.seats, ReadSeat) &&
           ReadWord(object, "purpose", kPurposeWords, task.purpose) &&
           ReadWord(object, "priority", kPriorityWords, task.priority);
}

}  // namespace railgrab
