// The grab worker's parse of a remaining-ticket answer. The first line of the input is the
// wanted train code, the rest the answer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "service/answer_parsers.h"
#include "transport/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input =
        railgrab::Utf8ToLocal(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::size_t newline = input.find('\n');
    const std::string_view code = newline == std::string::npos
                                      ? std::string_view("G1")
                                      : std::string_view(input).substr(0, newline);
    const std::string_view answer = newline == std::string::npos
                                        ? std::string_view(input)
                                        : std::string_view(input).substr(newline + 1);
    railgrab::TrainRecord train;
    std::string message;
    railgrab::ParseGrabTrain(answer, code, train, message);
    return 0;
}
