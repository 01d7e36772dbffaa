#pragma once

// Grab tasks on the tests' route (北京南 to 上海虹桥), as the order setup window builds them.

#include <string>
#include <vector>

#include "grab/trip_task.h"

namespace railgrab::testing {

// A task for one passenger on one train and one date, with its seat wishes in order.
TripTask RouteTask(const std::string& trainCode, const std::string& travelDate,
                   TripPassenger passenger, std::vector<SeatWish> seats);

}  // namespace railgrab::testing
