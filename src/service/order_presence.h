#pragma once

#include <string>
#include <string_view>

namespace railgrab {

// What the unpaid-order list (queryMyOrderNoComplete) says about one order: a ticket for the
// train, travel date and passenger among the unpaid orders, the same still waiting in the
// service's queue, no such order in a whole answer, or nothing to go by (no answer, a cut or
// garbled one, the service's message, a lapsed login).
enum class OrderPresence { kListed, kQueued, kAbsent, kUnknown };

// The order looked for, as the grab task names it.
struct WantedOrder {
    std::string trainCode;      // "G1"
    std::string trainDate;      // "yyyy-MM-dd"
    std::string passengerName;  // as the account's passenger list spells it
};

// The unpaid-order answer, decoded into an internal text, read for `wanted`. Only a whole
// answer (one JSON object, "status":true, no message) can say kAbsent. Accepts any input.
OrderPresence ReadOrderPresence(std::string_view answer, const WantedOrder& wanted);

}  // namespace railgrab
