// The order check's choice flags and the queue entry's choice fields built from them. A flag
// is on only where its own key says "Y"; a choice goes out only as the task asked for it, only
// for a seat type that has it, and only where the flags allow it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "service/seat_choice.h"
#include "transport/text.h"

namespace {

bool Says(const std::string& answer, std::string_view key) {
    return answer.find("\"" + std::string(key) + "\":\"Y\"") != std::string::npos;
}

void Check(const railgrab::SeatChoiceFlags& flags, std::string_view seatType,
           std::string_view choice) {
    const railgrab::ChoiceFields fields = railgrab::ChoiceFieldsFor(flags, seatType, choice);
    const bool takes = railgrab::SeatTypeTakesChoice(seatType, choice);
    if (!fields.chooseSeats.empty()) {
        if (fields.chooseSeats != choice || !takes || !flags.canChooseSeats || seatType.empty() ||
            flags.seatTypes.find(seatType) == std::string::npos || fields.seatDetailType != "000") {
            __builtin_trap();
        }
    }
    const std::string& detail = fields.seatDetailType;
    if (detail != "000") {
        const bool berth = (detail == "100" && choice == "上铺") ||
                           (detail == "010" && choice == "中铺" && flags.canChooseMid) ||
                           (detail == "001" && choice == "下铺");
        if (!berth || !takes || !flags.canChooseBeds) __builtin_trap();
    }
}

// An order's fields are its passengers' fields one after another: the positions in their
// order, each berth counted on its level.
void CheckOrder(const railgrab::SeatChoiceFlags& flags, std::string_view seatType,
                const std::vector<std::string>& choices) {
    const railgrab::ChoiceFields order = railgrab::ChoiceFieldsFor(flags, seatType, choices);
    std::string seats;
    int counts[3] = {0, 0, 0};
    for (const std::string& choice : choices) {
        Check(flags, seatType, choice);
        const railgrab::ChoiceFields one = railgrab::ChoiceFieldsFor(flags, seatType, choice);
        seats += one.chooseSeats;
        for (int level = 0; level < 3; ++level) counts[level] += one.seatDetailType[level] == '1';
    }
    if (order.chooseSeats != seats || order.seatDetailType.size() != 3) __builtin_trap();
    for (int level = 0; level < 3; ++level) {
        if (order.seatDetailType[level] - '0' != counts[level]) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer =
        railgrab::Utf8ToLocal(std::string_view(reinterpret_cast<const char*>(data), size));
    const railgrab::SeatChoiceFlags flags = railgrab::ParseSeatChoiceFlags(answer);
    if ((flags.canChooseSeats && !Says(answer, "canChooseSeats")) ||
        (flags.canChooseBeds && !Says(answer, "canChooseBeds")) ||
        (flags.canChooseMid && !Says(answer, "isCanChooseMid")) ||
        (!flags.seatTypes.empty() && answer.find("\"choose_Seats\":\"") == std::string::npos)) {
        __builtin_trap();
    }

    constexpr std::array<std::string_view, 7> kSeatTypes = {"9", "M", "O", "3", "4", "1", ""};
    constexpr std::array<std::string_view, 9> kChoices = {"1A",   "1B",   "1C",   "1D", "1F",
                                                          "上铺", "中铺", "下铺", ""};
    // A choice written elsewhere: the answer's first bytes.
    const std::string written = answer.substr(0, 8);
    for (const std::string_view seatType : kSeatTypes) {
        for (const std::string_view choice : kChoices) Check(flags, seatType, choice);
        Check(flags, seatType, written);
    }
    // Up to five passengers, their choices drawn from the answer's last bytes.
    std::vector<std::string> choices;
    for (std::size_t i = 0; i < 5 && i < answer.size(); ++i) {
        const unsigned char pick = static_cast<unsigned char>(answer[answer.size() - 1 - i]);
        choices.emplace_back(kChoices[pick % kChoices.size()]);
    }
    for (const std::string_view seatType : kSeatTypes) CheckOrder(flags, seatType, choices);
    // A seat type from the answer itself.
    for (const std::string_view choice : kChoices) {
        Check(flags, std::string_view(flags.seatTypes).substr(0, 1), choice);
    }
    return 0;
}
