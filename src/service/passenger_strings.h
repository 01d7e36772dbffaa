#pragma once

#include <string>

namespace railgrab {

// The two passenger texts of the order check, percent-encoded as the service expects them
// (UTF-8, so names with characters outside GBK travel unchanged).
std::string PassengerTicketStr(const std::string& seatType, const std::string& ticketType,
                               const std::string& passengerName, const std::string& idTypeCode,
                               const std::string& idNo);
std::string OldPassengerStr(const std::string& passengerName, const std::string& idTypeCode,
                            const std::string& idNo, const std::string& passengerType);

}  // namespace railgrab
