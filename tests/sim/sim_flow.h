#pragma once
// The program's side of the protocol, step by step, with the bodies it sends: the tests drive
// the simulator through these.

#include <string>
#include <vector>

#include "sim_client.h"

namespace railsim::test {

inline constexpr const char* kRightAnswer = "110.5,35,33.5,111.5";  // tiles 2 and 5

// Login page, captcha, captcha check, password and userLogin; true when all passed.
bool Login(SimClient& client, const std::string& user, const std::string& password);

// The remaining-ticket query's answer for VNP -> AOH on `date`.
HttpResult Query(SimClient& client, const std::string& date);
// The fields of the first entry naming `trainCode`; empty when there is none.
std::vector<std::string> EntryFields(const std::string& answer, const std::string& trainCode);

// What one order attempt carries from step to step.
struct OrderAttempt {
    std::vector<std::string> entry;  // the query entry of the train
    std::string date;
    std::string token;
    std::string leftTicketStr;
    std::string keyCheck;
    std::string ticketStr;       // encoded passengerTicketStr
    std::string oldStr;          // encoded oldPassengerStr
    std::string queueTrainDate;  // getQueueCount's train_date, from the page's travel date
};

// What the program sends as getQueueCount's train_date for the page's 'time' value (ms): the
// script's Date text in China time, form-encoded with '+' for spaces.
std::string QueueDateText(long long ms);

HttpResult SubmitOrder(SimClient& client, const OrderAttempt& a);
// initDc; fills token, leftTicketStr, keyCheck and queueTrainDate from the page.
HttpResult LoadOrderPage(SimClient& client, OrderAttempt& a);
HttpResult CheckOrderInfo(SimClient& client, OrderAttempt& a, const Passenger& p,
                          const std::string& seatType, const std::string& ticketType = "1");
HttpResult QueueCount(SimClient& client, const OrderAttempt& a, const std::string& seatType);
HttpResult Confirm(SimClient& client, const OrderAttempt& a);
HttpResult WaitTime(SimClient& client, const OrderAttempt& a);

// Query and the steps up to checkOrderInfo in a logged-in session; fails the test when a step
// is refused.
OrderAttempt PrepareNextOrder(SimClient& client, const Passenger& p, const std::string& seatType,
                              const std::string& trainCode = "G1");
// Login, then PrepareNextOrder.
OrderAttempt PrepareOrder(SimClient& client, const std::string& user, const std::string& password,
                          const Passenger& p, const std::string& seatType,
                          const std::string& trainCode = "G1");

}  // namespace railsim::test
