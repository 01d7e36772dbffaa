/*
 * Looks seat classes up in one fixed table, by exact name or by code, and derives a train's fare
 * from the class's rate and the travel time. The table is static, so the row pointers
 * FindSeatClass returns stay valid until exit.
 */
#include "seat_classes.h"

#include <cstdio>

namespace railsim {

const std::vector<SeatClassInfo>& SeatClasses() {
    static const std::vector<SeatClassInfo> classes = {
        {"高级软卧", "6", 21, 120}, {"其他", "H", 22, 100},   {"软卧", "4", 23, 75},
        {"软座", "2", 24, 30},      {"无座", "W", 26, 0},     {"硬卧", "3", 28, 45},
        {"硬座", "1", 29, 17},      {"二等座", "O", 30, 205}, {"一等座", "M", 31, 330},
        {"商务座", "9", 32, 650},   {"动卧", "F", 33, 90},
    };
    return classes;
}

const SeatClassInfo* FindSeatClass(const std::string& name) {
    for (const SeatClassInfo& c : SeatClasses()) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

std::string SeatClassOfCode(const std::string& code) {
    if (code == "5") return "动卧";  // the older code of the same class
    // Has to come before the loop, which would otherwise find 无座 for this code.
    if (code == "W") return "";      // standing tickets are sold with their seat class
    for (const SeatClassInfo& c : SeatClasses()) {
        if (code == c.code) return c.name;
    }
    return "";
}

std::string AvailabilityText(int count) {
    if (count >= 20) return "有";
    if (count <= 0) return "无";
    return std::to_string(count);
}

int FareFen(const Train& train, const std::string& seatClass) {
    int hours = 0, minutes = 0;
    // A duration that does not start with a number leaves both at 0, and the fare is 0.
    std::sscanf(train.duration.c_str(), "%d:%d", &hours, &minutes);
    const SeatClassInfo* info = FindSeatClass(seatClass);
    int rate = info != nullptr ? info->fenPerMinute : 0;
    if (seatClass == "无座") {
        // Standing costs what the seat class it is sold with costs.
        rate = train.seats.count("二等座") ? FindSeatClass("二等座")->fenPerMinute
                                           : FindSeatClass("硬座")->fenPerMinute;
    }
    const int fen = (hours * 60 + minutes) * rate;
    // Rounds to the nearest 50 fen: 05:31 in 硬座 is 331 * 17 = 5627, and (5627 + 25) / 50 * 50
    // gives 5650.
    return (fen + 25) / 50 * 50;
}

}  // namespace railsim
