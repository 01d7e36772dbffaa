/*
 * Translates seat classes between names and codes and turns seat wishes into text.
 * WishesWithChoices attaches the chosen seat or berth to the classes that accept it, and
 * ChoiceFitsNoClass tells whether a choice would be lost that way. The two label functions write
 * the resulting wishes out, one in a delimited form and one for reading. The no-seat class is
 * handled before the seat class table is asked.
 */
#include "ui/seat_order_text.h"

#include "grab/seat_class_table.h"
#include "service/seat_choice.h"

namespace railgrab {
namespace {

constexpr std::string_view kNoSeatName = "无座";

// An empty text and kAnyPlace both mean that the user has no preference.
bool Chosen(std::string_view choice) {
    return !choice.empty() && choice != kAnyPlace;
}

// Where a seat letter sits in the row.
const char* SeatSide(char letter) {
    switch (letter) {
        case 'A':
        case 'F':
            return "靠窗";
        case 'C':
        case 'D':
            return "靠过道";
        // Letters not listed above land here too, such as B.
        default:
            return "中间";
    }
}

}  // namespace

std::optional<std::string> SeatClassCodeNamed(std::string_view name) {
    if (name == kNoSeatName) return std::string(kNoSeatClassCode);
    const std::optional<SeatClass> known = SeatClassByName(name);
    if (!known) return std::nullopt;
    return std::string(known->code);
}

// A code the table does not know is returned unchanged, so the label still shows something.
std::string SeatClassNameOf(std::string_view code) {
    if (code == kNoSeatClassCode) return std::string(kNoSeatName);
    const std::optional<SeatClass> known = SeatClassByCode(code);
    return std::string(known ? known->name : code);
}

// Gives one wish per code, in the same order. The seat position is tried first and the berth only
// if that does not apply, so a wish carries at most one of them.
std::vector<SeatWish> WishesWithChoices(const std::vector<std::string>& classCodes,
                                        std::string_view seatPosition, std::string_view berth) {
    std::vector<SeatWish> seats;
    for (const std::string& code : classCodes) {
        SeatWish wish{code, {}, {}};
        if (Chosen(seatPosition) && SeatTypeTakesChoice(code, seatPosition)) {
            wish.seatPosition = seatPosition;
        } else if (Chosen(berth) && SeatTypeTakesChoice(code, berth)) {
            wish.berth = BerthFromName(berth);
        }
        seats.push_back(std::move(wish));
    }
    return seats;
}

// A choice that was not made counts as fitting. One that was made must suit at least one class, so
// with an empty class list any real choice returns true.
bool ChoiceFitsNoClass(const std::vector<std::string>& classCodes, std::string_view seatPosition,
                       std::string_view berth) {
    bool seatFits = !Chosen(seatPosition);
    bool berthFits = !Chosen(berth);
    for (const std::string& code : classCodes) {
        seatFits = seatFits || SeatTypeTakesChoice(code, seatPosition);
        berthFits = berthFits || SeatTypeTakesChoice(code, berth);
    }
    return !seatFits || !berthFits;
}

std::string SeatOrderLabel(const std::vector<SeatWish>& seats) {
    std::string text;
    for (const SeatWish& wish : seats) {
        const std::string choice = ChoiceOf(wish);
        // Each entry ends with a comma, the last one too, and a blank stands for no choice: the
        // no-seat class alone gives "无座| ,".
        text += SeatClassNameOf(wish.classCode) + "|" + (choice.empty() ? " " : choice) + ",";
    }
    return text;
}

std::string ReadableSeatOrder(const std::vector<SeatWish>& seats) {
    std::string text;
    for (const SeatWish& wish : seats) {
        if (!text.empty()) text += "、";
        text += SeatClassNameOf(wish.classCode);
        const std::string choice = ChoiceOf(wish);
        if (choice.empty()) continue;
        text += "(" + choice;
        // A choice the class does not take is marked as such and gets no side. Otherwise a
        // two-byte choice in row 1 has its side added: "1A" becomes "(1A靠窗)".
        if (!SeatTypeTakesChoice(wish.classCode, choice)) {
            text += "，不可选";
        } else if (choice.size() == 2 && choice[0] == '1') {
            text += SeatSide(choice[1]);
        }
        text += ")";
    }
    return text;
}

}  // namespace railgrab
