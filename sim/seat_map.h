#pragma once
// The seats and berths of a class: their places, what the service lets a buyer choose on a
// train, and which place an order gets.

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace railsim {

// What checkOrderInfo tells about choosing: seat positions on G and D trains in 商务座, 一等座
// and 二等座; berths in 硬卧 and 软卧, the middle berth only in 硬卧 (soft-sleeper compartments
// have two levels).
struct ChoiceRules {
    bool seats = false;
    bool beds = false;
    bool middleBed = false;
};
ChoiceRules ChoiceRulesOf(const std::string& trainCode, const std::string& seatClass);

// A place: its coach ("05") and its name ("09A号", "003号下铺").
struct SeatPlace {
    std::string coach;
    std::string name;
    bool operator<(const SeatPlace& other) const {
        return std::pair(coach, name) < std::pair(other.coach, other.name);
    }
};

// The place an order takes. The class's free places are its first `left` places, in coach and
// row order, that no order holds (`held`). Of those, the first one that the choice asks for:
// the seat letter of `chooseSeats` ("1F") or the berth of `seatDetailType` ("100" upper,
// "010" middle, "001" lower), each only where `rules` allow it; when none of them is the one
// asked for, or nothing was asked, the first free place. `left` is at least 1.
// What one passenger of an order asks for, in the queue entry's own spelling: a seat position
// ("1F") and a berth ("100", "010", "001"), each empty for none.
struct PassengerChoice {
    std::string seat;
    std::string berth;
};

// Each of `passengers` passengers' choice in the queue entry's fields: passenger i the i-th
// position of `chooseSeats` ("1A1F"); the berths that `seatDetailType` counts ("011": one
// middle, one lower) handed out in order, upper ones first. A passenger left over asks for
// nothing, and so does every passenger for a field that cannot be read.
std::vector<PassengerChoice> PassengerChoices(const std::string& chooseSeats,
                                              const std::string& seatDetailType,
                                              std::size_t passengers);

SeatPlace TakeSeat(const std::string& seatClass, int left, const std::set<SeatPlace>& held,
                   const ChoiceRules& rules, const std::string& chooseSeats,
                   const std::string& seatDetailType);

}  // namespace railsim
