#include "grab/trip_task.h"

#include <array>

namespace railgrab {

namespace {

constexpr std::array<std::pair<Berth, std::string_view>, 3> kBerthNames{{
    {Berth::kUpper, "上铺"},
    {Berth::kMiddle, "中铺"},
    {Berth::kLower, "下铺"},
}};

}  // namespace

std::string TicketTypeCode(TicketType type) {
    return std::to_string(static_cast<int>(type));
}

std::optional<TicketType> TicketTypeFromCode(std::string_view code) {
    for (const TicketType type : {TicketType::kAdult, TicketType::kChild, TicketType::kStudent,
                                  TicketType::kDisabledSoldier}) {
        if (TicketTypeCode(type) == code) return type;
    }
    return std::nullopt;
}

std::string_view BerthName(Berth berth) {
    for (const auto& [value, name] : kBerthNames) {
        if (value == berth) return name;
    }
    return {};
}

std::optional<Berth> BerthFromName(std::string_view name) {
    for (const auto& [value, berthName] : kBerthNames) {
        if (berthName == name) return value;
    }
    return std::nullopt;
}

std::string ChoiceOf(const SeatWish& wish) {
    if (!wish.seatPosition.empty()) return wish.seatPosition;
    return wish.berth ? std::string(BerthName(*wish.berth)) : std::string();
}

std::string FirstOf(const std::vector<std::string>& items) {
    return items.empty() ? std::string() : items.front();
}

}  // namespace railgrab
