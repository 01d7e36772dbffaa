// The passenger list answer, read with its regular expression.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "service/answer_parsers.h"
#include "transport/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer =
        railgrab::Utf8ToLocal(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<railgrab::PassengerRecord> passengers;
    railgrab::ParsePassengers(answer, passengers);
    return 0;
}
