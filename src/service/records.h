#pragma once

#include <cstdint>
#include <string>

namespace railgrab {

// One line of the built-in station table.
struct StationRecord {
    std::string Abbreviation;
    std::string Name;
    std::string Telecode;
    std::string Pinyin;
    std::string ShortPinyin;
    std::int32_t Index = 0;
};

// One train of a remaining-ticket answer; every field is the service's text unchanged.
struct TrainRecord {
    std::string TrainCode;           // position 3
    std::string TrainNo;             // 2
    std::string DepartTime;          // 8
    std::string ArriveTime;          // 9
    std::string FromStationName;     // 6 (resolved to a name by QueryTickets)
    std::string FromTelecode;        // 6
    std::string ToStationName;       // 7 (resolved to a name by QueryTickets)
    std::string ToTelecode;          // 7
    std::string Duration;            // 10
    std::string CanBuy;              // 11
    std::string LeftTicketStr;       // 12
    std::string BusinessSeat;        // 32
    std::string FirstClassSeat;      // 31
    std::string SecondClassSeat;     // 30
    std::string HardSeat;            // 29
    std::string HardSleeper;         // 28
    std::string NoSeat;              // 26
    std::string ExtraClass25;        // 25
    std::string SoftSeat;            // 24
    std::string SoftSleeper;         // 23
    std::string PremiumSoftSleeper;  // 21 (20 is 观光座, which no record keeps)
    std::string OtherClass;          // 22
    std::string SecretStr;           // 0
    std::string TrainLocation;       // 15
};

// One passenger of the account, with the service's own keys.
struct PassengerRecord {
    std::string passenger_name;
    std::string sex_name;
    std::string passenger_type;
    std::string passenger_type_name;
    std::string passenger_id_type_code;
    std::string passenger_id_type_name;
    std::string passenger_id_no;
    std::string mobile_no;
};

// One ticket of the account's order list (queryMyOrder), the service's texts unchanged.
struct FinishedOrderRecord {
    std::string sequenceNo;
    std::string orderDate;  // "2019-01-05 13:50:31"
    std::string trainDate;  // departure, "2019-02-01 09:00"
    std::string trainCode;
    std::string fromStation;
    std::string toStation;
    std::string passengerName;
    std::string seatClass;  // "二等座"
    std::string coachName;  // "05"
    std::string seatName;   // "09A号"
    std::string price;      // yuan, "553.0"
    std::string state;      // "已支付"
};

}  // namespace railgrab
