#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grab/trip_task.h"

namespace railgrab {

// A task's seat wishes as the order setup window builds them and the grab list shows them.

// The first item of the berth and seat-position boxes: no preference.
inline constexpr const char* kAnyPlace = "不限";

// The seat class a name of the setup window's boxes stands for, as a code ("二等座" gives
// "O", "无座" kNoSeatClassCode); nothing for another text. And the name of a code; a code of no
// known class is shown as it is.
std::optional<std::string> SeatClassCodeNamed(std::string_view name);
std::string SeatClassNameOf(std::string_view code);

// The wishes for the classes `classCodes` (in ticking order) with every choice set afresh:
// `seatPosition` ("1F") in the classes that have that position, else `berth` ("下铺") in those
// that have that berth, none in all others, and none anywhere for kAnyPlace.
std::vector<SeatWish> WishesWithChoices(const std::vector<std::string>& classCodes,
                                        std::string_view seatPosition, std::string_view berth);

// True when a seat position or a berth other than kAnyPlace fits no class of `classCodes`: a
// window seat with only sleepers ticked, a berth with only seats, 中铺 with only 软卧.
bool ChoiceFitsNoClass(const std::vector<std::string>& classCodes, std::string_view seatPosition,
                       std::string_view berth);

// The setup window's running seat order: "二等座|1F,硬卧|下铺,硬座| ,", each class followed by
// its choice, or one space for none.
std::string SeatOrderLabel(const std::vector<SeatWish>& seats);

// The seat wishes for people: "二等座(1F靠窗)、硬卧(下铺)、硬座". A choice that its class does
// not have (a list written elsewhere) is marked as one that will not be sent.
std::string ReadableSeatOrder(const std::vector<SeatWish>& seats);

}  // namespace railgrab
