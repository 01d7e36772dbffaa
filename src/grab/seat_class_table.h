#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "service/records.h"

namespace railgrab {

// One seat class as the grab engine knows it: the name in a task's seat order, the seat type
// code the order requests send, and the train-record field whose text says whether the class
// has tickets.
struct SeatClass {
    std::string_view name;
    std::string_view code;
    std::string TrainRecord::*availability;
};

// The fixed table, in lookup order. Two pairs of classes share a field ("高级动卧" and "软座"
// read SoftSeat, "动卧" and "软卧" read SoftSleeper): the service reports them together.
std::span<const SeatClass> SeatClassTable();

// The table row of a class name / of a seat type code (first match in table order).
std::optional<SeatClass> SeatClassByName(std::string_view name);
std::optional<SeatClass> SeatClassByCode(std::string_view code);

// A seat order ("一等座|1A,硬卧| ,") with every known class name replaced by its code
// ("M|1A,3| ,"); entries whose class has no code ("无座") are left out.
std::string SeatCodesFromSeatOrder(std::string_view seatOrder);

// The choice of the first entry of `seatCodes` for seat type `code`, trimmed: "1A", "下铺", or
// empty when the entry has none (or there is no such entry).
std::string SeatChoiceOf(std::string_view seatCodes, std::string_view code);

// Whether a class field of a train record offers tickets: only "有" or a count above 0. The
// empty field (the train lacks the class), "无", "*" (not on sale yet), "--" and "0" do not,
// and an order attempt on them could only fail, ahead of the classes wanted after them.
bool SeatFieldAvailable(std::string_view fieldText);

// The classes of `seatCodes` ("M| ,3| ,") that the train offers tickets in, in the task's
// order; codes not in the table are skipped.
std::vector<SeatClass> AvailableClasses(const TrainRecord& train, std::string_view seatCodes);

}  // namespace railgrab
