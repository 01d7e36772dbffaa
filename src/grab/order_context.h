#pragma once

#include <string>
#include <vector>

#include "grab/trip_task.h"
#include "service/passenger_strings.h"

namespace railgrab {

// One worker's own record: the task's values as the order requests send them, the train
// found by the latest query, and the values the order requests hand on to each other. A text
// never set is empty.
struct OrderContext {
    // Task part, filled once from the task.
    std::vector<OrderPassenger> passengers;  // the trip's, in its order: all in one order
    std::string fromStationName;
    std::string toStationName;
    std::string fromStationTelecode;
    std::string toStationTelecode;
    std::string trainCode;
    std::string trainDate;  // "yyyy-MM-dd"
    TicketPurpose purpose = TicketPurpose::kAdult;
    std::vector<SeatWish> seats;  // in the task's order

    // Train part, refreshed before each order attempt.
    std::string trainLocation;
    std::string seatType;
    // The task's choice for seatType: "1A", "下铺", or empty. It is the first passenger's;
    // the others ask for no seat or berth.
    std::string seatChoice;
    std::string trainNo;
    std::string secretStr;
    std::string leftTicket;

    // Order part, written by PlaceOrder.
    std::string pageTrainDate;
    std::string passengerTicketStr;
    std::string oldPassengerStr;
    std::string keyCheckIsChange;
    std::string orderId;
    std::string token;
    std::string pageLeftTicketStr;
};

// The task part of a context: the task's first train and date (the loop sets the ones of each
// attempt) and every passenger. An empty list gives empty texts, whose queries simply fail.
OrderContext TaskContextOf(const TripTask& task);

// The names of the context's passengers, in their order.
std::vector<std::string> PassengerNamesOf(const OrderContext& context);

}  // namespace railgrab
