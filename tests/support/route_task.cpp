/*
 * Builds a TripTask whose stations are fixed, leaving train, date, passenger and seats to the
 * caller.
 */
#include "route_task.h"

namespace railgrab::testing {

TripTask RouteTask(const std::string& trainCode, const std::string& travelDate,
                   TripPassenger passenger, std::vector<SeatWish> seats) {
    TripTask task;
    // Name first, then code: the reverse of RouteScenario's stationNames pairs.
    task.from = {"北京南", "VNP"};
    task.to = {"上海虹桥", "AOH"};
    task.travelDates = {travelDate};
    task.trainCodes = {trainCode};
    task.passengers = {std::move(passenger)};
    task.seats = std::move(seats);
    return task;
}

}  // namespace railgrab::testing
