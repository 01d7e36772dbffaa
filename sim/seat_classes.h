#pragma once
// Seat classes as the service names them, their one-character seat type codes and where their
// availability stands in a remaining-ticket entry.

#include <string>
#include <vector>

#include "simulator.h"

namespace railsim {

struct SeatClassInfo {
    const char* name;  // "二等座"
    const char* code;  // "O"
    int position;      // field of the remaining-ticket entry
    int fenPerMinute;  // price per minute of travel, for made-up fares
};

const std::vector<SeatClassInfo>& SeatClasses();
const SeatClassInfo* FindSeatClass(const std::string& name);
// The class a seat type code orders; "" for a code the service does not sell.
std::string SeatClassOfCode(const std::string& code);

// "有" from 20 on, the count below, "无" at 0.
std::string AvailabilityText(int count);

// The fare of one class on a train, in fen: by travel time, rounded to half a yuan.
int FareFen(const Train& train, const std::string& seatClass);

}  // namespace railsim
