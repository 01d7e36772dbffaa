#include "service/seat_choice.h"

#include <array>

namespace railgrab {
namespace {

struct Berth {
    std::string_view name;
    std::string_view detailType;
};

constexpr std::array<Berth, 3> kBerths{{{"上铺", "100"}, {"中铺", "010"}, {"下铺", "001"}}};

// The seat letters of each seat type that has seat positions, in cabin order.
std::string_view SeatLetters(std::string_view seatType) {
    if (seatType == "9") return "ACF";
    if (seatType == "M") return "ACDF";
    if (seatType == "O") return "ABCDF";
    return {};
}

bool IsSeatPosition(std::string_view choice) {
    return choice.size() == 2 && choice[0] == '1';
}

const Berth* BerthNamed(std::string_view choice) {
    for (const Berth& berth : kBerths) {
        if (berth.name == choice) return &berth;
    }
    return nullptr;
}

}  // namespace

bool SeatTypeTakesChoice(std::string_view seatType, std::string_view choice) {
    if (IsSeatPosition(choice)) {
        return SeatLetters(seatType).find(choice[1]) != std::string_view::npos;
    }
    if (BerthNamed(choice) == nullptr) return false;
    // Soft-sleeper compartments have two levels: no middle berth.
    return seatType == "3" || (seatType == "4" && choice != "中铺");
}

ChoiceFields ChoiceFieldsFor(const SeatChoiceFlags& flags, std::string_view seatType,
                             std::string_view choice) {
    ChoiceFields fields;
    if (!SeatTypeTakesChoice(seatType, choice)) return fields;
    if (IsSeatPosition(choice)) {
        if (flags.canChooseSeats && !seatType.empty() &&
            flags.seatTypes.find(seatType) != std::string::npos) {
            fields.chooseSeats = choice;
        }
        return fields;
    }
    const Berth* berth = BerthNamed(choice);
    if (flags.canChooseBeds && (berth->name != "中铺" || flags.canChooseMid)) {
        fields.seatDetailType = berth->detailType;
    }
    return fields;
}

ChoiceFields ChoiceFieldsFor(const SeatChoiceFlags& flags, std::string_view seatType,
                             std::span<const std::string> choices) {
    ChoiceFields fields;
    for (const std::string& choice : choices) {
        const ChoiceFields one = ChoiceFieldsFor(flags, seatType, choice);
        fields.chooseSeats += one.chooseSeats;
        // Each digit counts the berths of its level. An order holds five passengers at most;
        // a longer list stops counting at 9 rather than leaving the digits.
        for (std::size_t level = 0; level < fields.seatDetailType.size(); ++level) {
            char& count = fields.seatDetailType[level];
            if (one.seatDetailType[level] == '1' && count < '9') ++count;
        }
    }
    return fields;
}

}  // namespace railgrab
