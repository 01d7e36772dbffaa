#pragma once

#include <span>
#include <string>

namespace railgrab {

// One passenger of an order, with the values the order check sends for them: codes as the
// service spells them.
struct OrderPassenger {
    std::string name;        // as the account's passenger list spells it
    std::string typeCode;    // passenger type: "1" 成人 .. "4" 残军
    std::string ticketType;  // "1" to "4"; "3" is a student ticket
    std::string idTypeCode;  // "1"
    std::string idNo;
    bool operator==(const OrderPassenger&) const = default;
};

// The two passenger texts of the order check, percent-encoded as the service expects them
// (UTF-8, so names with characters outside GBK travel unchanged).
std::string PassengerTicketStr(const std::string& seatType, const std::string& ticketType,
                               const std::string& passengerName, const std::string& idTypeCode,
                               const std::string& idNo);
std::string OldPassengerStr(const std::string& passengerName, const std::string& idTypeCode,
                            const std::string& idNo, const std::string& passengerType);

// The same for an order of several passengers, all in seat type `seatType`, in their order:
// each passenger's ticket text joined by an unencoded "_", and each passenger's old-passenger
// text (which ends in "_") written one after another. One passenger gives exactly the texts
// above.
std::string PassengerTicketStr(const std::string& seatType,
                               std::span<const OrderPassenger> passengers);
std::string OldPassengerStr(std::span<const OrderPassenger> passengers);

}  // namespace railgrab
