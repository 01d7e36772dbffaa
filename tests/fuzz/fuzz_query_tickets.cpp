// The query view's parse of a remaining-ticket answer, on any bytes the service might send.
// The records are checked against a second reading: the list's quoted items split at "|" by
// hand, one record per item of at least 33 fields, in order, each field from its position.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "service/answer_parsers.h"
#include "service/station_table.h"
#include "service/text_scan.h"
#include "transport/text.h"

namespace {

// Pieces between "|"; a "|" at the very end adds no empty piece.
std::vector<std::string_view> Fields(std::string_view entry) {
    std::vector<std::string_view> fields;
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= entry.size(); ++i) {
        if (i < entry.size() && entry[i] != '|') continue;
        if (i == entry.size() && begin == entry.size()) break;
        fields.push_back(entry.substr(begin, i - begin));
        begin = i + 1;
    }
    return fields;
}

bool SameAsEntry(const railgrab::TrainRecord& t, const std::vector<std::string_view>& f) {
    return t.SecretStr == f[0] && t.TrainNo == f[2] && t.TrainCode == f[3] &&
           t.FromTelecode == f[6] && t.ToTelecode == f[7] && t.DepartTime == f[8] &&
           t.LeftTicketStr == f[12] && t.TrainLocation == f[15] && t.PremiumSoftSleeper == f[21] &&
           t.NoSeat == f[26] && t.SecondClassSeat == f[30] && t.BusinessSeat == f[32];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<railgrab::StationRecord> stations =
        railgrab::ParseStationTable(railgrab::GbkToUtf8(railgrab::StationTableBytes()));
    static const railgrab::TelecodeIndex index = railgrab::BuildTelecodeIndex(stations);
    const std::string answer =
        railgrab::Utf8ToLocal(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<railgrab::TrainRecord> trains;
    const railgrab::StepResult result =
        railgrab::ParseTrainRecords(answer, stations, index, trains);

    if (railgrab::HasServiceMessage(answer)) {
        if (result != railgrab::StepRefused(railgrab::ServiceMessage(answer)) || !trains.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    constexpr std::string_view kStart = "result\":[";
    const std::size_t start = answer.find(kStart);
    const std::size_t end =
        start == std::string::npos ? start : answer.find("]}", start + kStart.size());
    if (end == std::string::npos) {
        if (result.outcome != railgrab::StepOutcome::kUnreadable || !trains.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    if (!result.Ok()) __builtin_trap();
    const std::string list = answer.substr(start + kStart.size(), end - start - kStart.size());
    std::size_t record = 0;
    railgrab::ForEachQuotedItem(list, [&](std::string_view item) {
        const std::vector<std::string_view> fields = Fields(item);
        if (fields.size() < 33) return true;
        if (record >= trains.size() || !SameAsEntry(trains[record], fields)) __builtin_trap();
        ++record;
        return true;
    });
    if (record != trains.size()) __builtin_trap();
    return 0;
}
