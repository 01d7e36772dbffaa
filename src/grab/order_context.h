#pragma once

#include <string>
#include <vector>

namespace railgrab {

// One worker's own record: the task taken apart from its grab-list row, the train found by
// the latest query, and the values the order requests hand on to each other. All texts; a
// field never set is empty.
struct OrderContext {
    // Task part, filled once from the row.
    std::string passengerName;
    std::string passengerType;
    std::string ticketType;  // "1" to "4"; "3" is a student ticket
    std::string idTypeCode;
    std::string idNo;
    std::string fromStationName;
    std::string toStationName;
    std::string fromStationTelecode;
    std::string toStationTelecode;
    std::string trainCode;
    std::string trainDate;  // "yyyy-MM-dd"
    std::string seatCodes;  // the seat order with class names replaced by seat type codes

    // Train part, refreshed before each order attempt.
    std::string trainLocation;
    std::string seatType;
    std::string seatChoice;  // the seat order's choice for seatType: "1A", "下铺", or empty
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

// Grab-list columns, as the order setup window fills them.
enum GrabColumn {
    kColumnTrainCode = 0,
    kColumnFromStation = 1,  // name|telecode
    kColumnToStation = 2,
    kColumnTravelDate = 3,
    kColumnPassenger = 4,   // name(type name[type])
    kColumnTicketType = 5,  // "学生票(3)"
    kColumnIdentity = 6,    // id type name[id type code](id no)
    kColumnSeatOrder = 7,   // "一等座|1A,硬卧| ,": class|choice, one space for none
    kColumnStatus = 8,
    kGrabColumnCount = 9,
};

// The task part of a context (seat codes included) from the cells of one grab-list row.
// Missing cells read as empty texts, so a row deleted under a worker gives an empty task
// whose queries simply fail.
OrderContext TaskContextFromRow(const std::vector<std::string>& row);

}  // namespace railgrab
