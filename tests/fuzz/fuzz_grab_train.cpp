// The grab worker's parse of a remaining-ticket answer. The first line of the input is the
// wanted train code, the rest the answer. A train found is the one asked for; otherwise the
// worker's record is left as it was.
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
    constexpr std::string_view kUntouched = "\x01untouched";
    railgrab::TrainRecord train;
    train.TrainCode = kUntouched;
    std::string message;
    switch (railgrab::ParseGrabTrain(answer, code, train, message)) {
        case railgrab::GrabParseOutcome::Found:
            if (train.TrainCode != code) __builtin_trap();
            break;
        case railgrab::GrabParseOutcome::NotFound:
            if (train.TrainCode != kUntouched) __builtin_trap();
            break;
        case railgrab::GrabParseOutcome::Message:
            if (train.TrainCode != kUntouched || message != railgrab::ServiceMessage(answer)) {
                __builtin_trap();
            }
            break;
    }
    return 0;
}
