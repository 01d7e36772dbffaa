#include "ui/seat_order_text.h"

#include <optional>
#include <vector>

#include "grab/seat_class_table.h"
#include "service/seat_choice.h"
#include "transport/text.h"

namespace railgrab {
namespace {

struct Entry {
    std::string seatClass;
    std::string choice;  // trimmed; empty for none
};

std::vector<Entry> EntriesOf(std::string_view seatOrder) {
    std::vector<Entry> entries;
    for (const std::string& piece : SplitText(seatOrder, ",")) {
        if (piece.empty()) continue;
        const std::vector<std::string> parts = SplitText(piece, "|");
        entries.push_back({parts.empty() ? std::string() : parts[0],
                           parts.size() > 1 ? TrimText(parts[1]) : std::string()});
    }
    return entries;
}

// Whether the class named `seatClass` has the position or berth `choice`.
bool ClassTakes(std::string_view seatClass, std::string_view choice) {
    const std::optional<SeatClass> known = SeatClassByName(seatClass);
    return known && SeatTypeTakesChoice(known->code, choice);
}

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
        default:
            return "中间";
    }
}

}  // namespace

std::string SeatOrderWithChoices(std::string_view seatOrder, std::string_view seatPosition,
                                 std::string_view berth) {
    std::string result;
    for (const Entry& entry : EntriesOf(seatOrder)) {
        std::string choice = " ";
        if (Chosen(seatPosition) && ClassTakes(entry.seatClass, seatPosition)) {
            choice = seatPosition;
        } else if (Chosen(berth) && ClassTakes(entry.seatClass, berth)) {
            choice = berth;
        }
        result += entry.seatClass + "|" + choice + ",";
    }
    return result;
}

bool ChoiceFitsNoClass(std::string_view seatOrder, std::string_view seatPosition,
                       std::string_view berth) {
    bool seatFits = !Chosen(seatPosition);
    bool berthFits = !Chosen(berth);
    for (const Entry& entry : EntriesOf(seatOrder)) {
        seatFits = seatFits || ClassTakes(entry.seatClass, seatPosition);
        berthFits = berthFits || ClassTakes(entry.seatClass, berth);
    }
    return !seatFits || !berthFits;
}

std::string ReadableSeatOrder(std::string_view seatOrder) {
    std::string text;
    for (const Entry& entry : EntriesOf(seatOrder)) {
        if (!text.empty()) text += "、";
        text += entry.seatClass;
        if (entry.choice.empty()) continue;
        text += "(" + entry.choice;
        if (!ClassTakes(entry.seatClass, entry.choice)) {
            text += "，不可选";
        } else if (entry.choice.size() == 2 && entry.choice[0] == '1') {
            text += SeatSide(entry.choice[1]);
        }
        text += ")";
    }
    return text;
}

}  // namespace railgrab
