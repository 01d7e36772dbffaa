#pragma once

#include <cstddef>
#include <vector>

#include "grab/seat_class_table.h"
#include "grab/trip_task.h"
#include "service/records.h"

namespace railgrab {

// One order attempt that a query's answer offers: a wanted class with tickets for every
// passenger of the trip, on one of the answer's trains.
struct OrderCandidate {
    std::size_t train = 0;  // index into the answer's trains
    SeatClass seatClass;
};

// The attempts of one answer, in the order the trip's rule prefers them. `trains` are the
// answer's records of the trip's trains, in the trip's order. kTrainFirst: each train in
// order, within a train each wanted class in order; kSeatClassFirst: each wanted class in
// order, within a class each train in order. Classes without tickets for `passengers` (see
// SeatFieldAvailable) and codes not in the table are left out.
std::vector<OrderCandidate> OrderCandidates(const std::vector<TrainRecord>& trains,
                                            const std::vector<SeatWish>& seats,
                                            std::size_t passengers, PriorityRule rule);

}  // namespace railgrab
