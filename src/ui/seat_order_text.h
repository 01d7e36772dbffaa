#pragma once

#include <string>
#include <string_view>

namespace railgrab {

// The seat order of a grab task ("二等座|1F,硬卧|下铺,硬座| ,") as the order setup window
// builds it and the grab list shows it.

// The first item of the berth and seat-position boxes: no preference.
inline constexpr const char* kAnyPlace = "不限";

// The seat order with every entry's choice set afresh: `seatPosition` ("1F") in the entries
// whose class has that position, `berth` ("下铺") in those whose class has that berth, one
// space in all others, and one space everywhere for kAnyPlace.
std::string SeatOrderWithChoices(std::string_view seatOrder, std::string_view seatPosition,
                                 std::string_view berth);

// True when a seat position or a berth other than kAnyPlace fits no class of the seat order:
// a window seat with only sleepers ticked, a berth with only seats, 中铺 with only 软卧.
bool ChoiceFitsNoClass(std::string_view seatOrder, std::string_view seatPosition,
                       std::string_view berth);

// The seat order for people: "二等座(1F靠窗)、硬卧(下铺)、硬座". A choice that its class does
// not have (a row written elsewhere) is marked as one that will not be sent.
std::string ReadableSeatOrder(std::string_view seatOrder);

}  // namespace railgrab
