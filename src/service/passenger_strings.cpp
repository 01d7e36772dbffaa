#include "service/passenger_strings.h"

#include "transport/text.h"

namespace railgrab {

std::string PassengerTicketStr(const std::string& seatType, const std::string& ticketType,
                               const std::string& passengerName, const std::string& idTypeCode,
                               const std::string& idNo) {
    return UrlEncode(seatType + ",0," + ticketType + "," + passengerName + "," + idTypeCode + "," +
                     idNo + ",,N");
}

std::string OldPassengerStr(const std::string& passengerName, const std::string& idTypeCode,
                            const std::string& idNo, const std::string& passengerType) {
    return UrlEncode(passengerName + "," + idTypeCode + "," + idNo + "," + passengerType) + "_";
}

std::string PassengerTicketStr(const std::string& seatType,
                               std::span<const OrderPassenger> passengers) {
    std::string joined;
    for (const OrderPassenger& p : passengers) {
        if (!joined.empty()) joined += '_';
        joined += PassengerTicketStr(seatType, p.ticketType, p.name, p.idTypeCode, p.idNo);
    }
    return joined;
}

std::string OldPassengerStr(std::span<const OrderPassenger> passengers) {
    std::string written;
    for (const OrderPassenger& p : passengers) {
        written += OldPassengerStr(p.name, p.idTypeCode, p.idNo, p.typeCode);
    }
    return written;
}

}  // namespace railgrab
