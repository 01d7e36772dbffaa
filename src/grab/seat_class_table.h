#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grab/trip_task.h"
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

// The choice (ChoiceOf) of the first wish for seat type `code`: "1A", "下铺", or empty when
// the wish has none (or there is no such wish).
std::string SeatChoiceOf(const std::vector<SeatWish>& seats, std::string_view code);

// Whether a class field of a train record offers tickets for a trip of `passengers` (taken
// as 1 when 0): only "有" or a count of at least that many, since an order takes places for
// every passenger or for none. The empty field (the train lacks the class), "无", "*" (not on
// sale yet), "--" and "0" never do, and an order attempt on them could only fail, ahead of the
// classes wanted after them.
bool SeatFieldAvailable(std::string_view fieldText, std::size_t passengers);

// The classes of `seats` that the train offers tickets in for `passengers`, in the task's
// order; codes not in the table (kNoSeatClassCode) are skipped.
std::vector<SeatClass> AvailableClasses(const TrainRecord& train,
                                        const std::vector<SeatWish>& seats, std::size_t passengers);

}  // namespace railgrab
