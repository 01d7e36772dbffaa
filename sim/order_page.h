#pragma once
// The order page (initDc): HTML whose scripts carry the page token and, once an order was
// requested, the ticketInfoForPassengerForm object in single-quote script notation.

#include <string>
#include <vector>

#include "simulator.h"

namespace railsim {

struct OrderPageSeat {
    std::string name;  // "二等座"
    std::string code;  // "O"
    int priceFen = 0;
    int left = 0;
};

struct OrderPageFacts {
    std::string token;  // globalRepeatSubmitToken
    bool hasOrder = false;
    std::string keyCheck;
    std::string leftTicket;  // the query entry's field 12, URL-encoded as it was there
    Train train;
    std::string date;  // "yyyy-MM-dd"
    std::string fromName;
    std::string toName;
    std::vector<OrderPageSeat> seats;
};

std::string RenderOrderPage(const OrderPageFacts& facts);

// Non-ASCII as \uXXXX (UTF-16 units), quote and backslash escaped: script text in quotes.
std::string ScriptEscape(const std::string& utf8);

// "553.0" / "553.00" style yuan texts from fen.
std::string Yuan(int fen, int decimals);

}  // namespace railsim
