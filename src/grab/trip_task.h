#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace railgrab {

// What a grab task asks for, as the order setup window builds it, the grab list shows it, the
// kept state stores it and the engine buys it. Plain values: codes as the service spells them,
// never the texts a cell shows. The lists hold one entry each today; a later trip holds
// several, in the order the user prefers them.

// The ticket type a passenger's ticket is ordered as (the order check's ticket type, "1" to
// "4").
enum class TicketType { kAdult = 1, kChild = 2, kStudent = 3, kDisabledSoldier = 4 };

// The purpose of the query and the order request: adult tickets, or student tickets
// (purpose code "0X00").
enum class TicketPurpose { kAdult, kStudent };

// Which comes first when several trains and seat classes are wanted: each train in order with
// its classes in order, or each class in order with its trains in order.
enum class PriorityRule { kTrainFirst, kSeatClassFirst };

enum class Berth { kUpper, kMiddle, kLower };

struct TripStation {
    std::string name;      // "北京南"
    std::string telecode;  // "VNP"
    bool operator==(const TripStation&) const = default;
};

struct TripPassenger {
    std::string name;
    std::string typeCode;    // passenger type as the service numbers it: "1" 成人 .. "4" 残军
    std::string typeName;    // and as the service names it ("成人")
    std::string idTypeCode;  // ID type as the service numbers it: "1"
    std::string idTypeName;  // and names it ("中国居民身份证")
    std::string idNo;
    TicketType ticketType = TicketType::kAdult;
    bool operator==(const TripPassenger&) const = default;
};

// One wanted seat class, with the seat position ("1A" .. "1F") or the berth asked for in it.
// A choice the class does not have is kept (a list written elsewhere) and never sent.
struct SeatWish {
    std::string classCode;     // the seat type code: "O", "M", "3" ...; kNoSeatClassCode for 无座
    std::string seatPosition;  // empty: none
    std::optional<Berth> berth;
    bool operator==(const SeatWish&) const = default;
};

// 无座 has no seat type of its own: it can be wished for, shown and kept, and the engine never
// orders it.
inline constexpr std::string_view kNoSeatClassCode = "WZ";

struct TripTask {
    TripStation from;
    TripStation to;
    std::vector<std::string> travelDates;  // "yyyy-MM-dd"
    std::vector<std::string> trainCodes;
    std::vector<TripPassenger> passengers;
    std::vector<SeatWish> seats;
    TicketPurpose purpose = TicketPurpose::kAdult;
    PriorityRule priority = PriorityRule::kTrainFirst;
    bool operator==(const TripTask&) const = default;
};

// A task as the window hands it to the engine: with the identity of its grab-list row, which
// stays with the row while rows above it are added or deleted.
struct KeyedTripTask {
    std::uint64_t key = 0;
    TripTask task;
};

// The ticket type's code as the order requests send it: "1" to "4".
std::string TicketTypeCode(TicketType type);
// The ticket type of a code "1" to "4"; nothing for any other text.
std::optional<TicketType> TicketTypeFromCode(std::string_view code);

// The berth as the service names it in a choice: "上铺", "中铺", "下铺"; and back.
std::string_view BerthName(Berth berth);
std::optional<Berth> BerthFromName(std::string_view name);

// The choice of a wish as the order requests read it: the seat position, else the berth's
// name, else empty.
std::string ChoiceOf(const SeatWish& wish);

// The first item of a list, or the empty text for an empty one.
std::string FirstOf(const std::vector<std::string>& items);

}  // namespace railgrab
