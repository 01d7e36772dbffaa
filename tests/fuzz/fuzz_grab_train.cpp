// The grab worker's parse of a remaining-ticket answer. The first line of the input holds the
// wanted train codes, separated by commas, the rest the answer. The trains found are among the
// ones asked for, each once, in the order asked; a message gives none.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "service/answer_parsers.h"
#include "transport/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input =
        railgrab::Utf8ToLocal(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::size_t newline = input.find('\n');
    const std::string codes = newline == std::string::npos ? "G1" : input.substr(0, newline);
    const std::string_view answer = newline == std::string::npos
                                        ? std::string_view(input)
                                        : std::string_view(input).substr(newline + 1);
    std::vector<std::string> wanted;
    for (std::size_t start = 0;;) {
        const std::size_t comma = codes.find(',', start);
        wanted.push_back(codes.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    std::vector<railgrab::TrainRecord> trains(1);
    std::string message;
    const railgrab::GrabParseOutcome outcome =
        railgrab::ParseGrabTrains(answer, wanted, trains, message);
    if ((outcome == railgrab::GrabParseOutcome::Found) == trains.empty()) __builtin_trap();
    if (outcome == railgrab::GrabParseOutcome::Message &&
        message != railgrab::ServiceMessage(answer)) {
        __builtin_trap();
    }
    // Each record is a wanted train, at or after the place of the one before it.
    auto from = wanted.begin();
    for (const railgrab::TrainRecord& train : trains) {
        from = std::find(from, wanted.end(), train.TrainCode);
        if (from == wanted.end()) __builtin_trap();
        ++from;
    }
    return 0;
}
