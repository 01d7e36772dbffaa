// The unpaid-order list read for the order a grab task looks for. The first line of the input
// names it ("train|yyyy-MM-dd|passenger"), the rest is the answer. Each reading stands on
// what the answer holds: a listed order on the list, a queued one on the queue entry, no
// order only on a whole answer without a message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "service/answer_parsers.h"
#include "service/order_presence.h"
#include "transport/text.h"

namespace {

std::string Part(std::string_view line, int index) {
    for (int i = 0; i < index; ++i) {
        const std::size_t bar = line.find('|');
        if (bar == std::string_view::npos) return {};
        line.remove_prefix(bar + 1);
    }
    return std::string(line.substr(0, line.find('|')));
}

bool Holds(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input =
        railgrab::Utf8ToLocal(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::size_t newline = input.find('\n');
    const std::string_view line = std::string_view(input).substr(0, newline);
    const std::string_view answer = newline == std::string::npos
                                        ? std::string_view()
                                        : std::string_view(input).substr(newline + 1);
    const railgrab::WantedOrder wanted{Part(line, 0), Part(line, 1), Part(line, 2)};
    switch (railgrab::ReadOrderPresence(answer, wanted)) {
        case railgrab::OrderPresence::kListed:
            if (wanted.trainCode.empty() || wanted.trainDate.empty() ||
                wanted.passengerName.empty() || !Holds(answer, "\"orderDBList\":[")) {
                __builtin_trap();
            }
            if (!Holds(answer, "\\") && (!Holds(answer, "\"" + wanted.trainCode + "\"") ||
                                         !Holds(answer, "\"" + wanted.passengerName + "\""))) {
                __builtin_trap();
            }
            break;
        case railgrab::OrderPresence::kQueued:
            if (wanted.trainDate.empty() || !Holds(answer, "\"orderCacheDTO\":{")) {
                __builtin_trap();
            }
            break;
        case railgrab::OrderPresence::kAbsent:
            // A true status read as JSON: blanks may stand around the colon and the name may
            // be spelled with escapes, but the literal true stands as it is.
            if (!(Holds(answer, "\"status\"") || Holds(answer, "\\u")) || !Holds(answer, "true") ||
                railgrab::HasServiceMessage(answer)) {
                __builtin_trap();
            }
            break;
        case railgrab::OrderPresence::kUnknown:
            break;
    }
    return 0;
}
