#pragma once

#include <span>
#include <string>
#include <string_view>

#include "service/answer_parsers.h"

namespace railgrab {

// A seat position ("1A" .. "1F", the first passenger's seat letter) or a berth ("上铺", "中铺",
// "下铺") that a task asks for in one class.

// Whether seat type `seatType` has that position or berth at all: 商务座 (9) has the letters
// A, C and F, 一等座 (M) A, C, D and F, 二等座 (O) A to D and F; 硬卧 (3) has all three
// berths, 软卧 (4) upper and lower. Every other seat type and every other text has none.
bool SeatTypeTakesChoice(std::string_view seatType, std::string_view choice);

// The two fields of the queue entry that carry a choice.
struct ChoiceFields {
    std::string chooseSeats;             // "1A", "1A1F", or empty
    std::string seatDetailType = "000";  // "100" upper, "010" middle, "001" lower berth, "011" ...
};

// The fields for `choice` in seat type `seatType`: the choice only where the seat type has it
// and the order check's answer allows it, else the empty position and "000", so that a
// preference the service does not take never stands in the way of the ticket.
ChoiceFields ChoiceFieldsFor(const SeatChoiceFlags& flags, std::string_view seatType,
                             std::string_view choice);

// The fields for an order of several passengers, `choices` holding each one's choice in the
// passengers' order (empty: none): the positions sent, one after another ("1A1F"), and the
// counts of upper, middle and lower berths asked for as three digits ("011": one middle, one
// lower). Each choice is sent or left out as above, so one passenger gives exactly the fields
// of their choice alone.
ChoiceFields ChoiceFieldsFor(const SeatChoiceFlags& flags, std::string_view seatType,
                             std::span<const std::string> choices);

}  // namespace railgrab
