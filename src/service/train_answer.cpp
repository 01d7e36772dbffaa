#include <algorithm>
#include <optional>

#include "service/answer_parsers.h"
#include "service/text_scan.h"

namespace railgrab {
namespace {

// Positions up to 32 are read, so an entry with fewer fields cannot fill a record.
constexpr std::size_t kFieldsNeeded = 33;

// The entries sit between these marks; everything outside them is the answer's envelope.
// Nothing when the answer holds no such list (an empty list is a list).
std::optional<std::string_view> EntryList(std::string_view answer) {
    return FindBetween(answer, "result\":[", "]}");
}

void FillRecord(const std::vector<std::string_view>& f, TrainRecord& t) {
    t.TrainCode.assign(f[3]);
    t.TrainNo.assign(f[2]);
    t.DepartTime.assign(f[8]);
    t.ArriveTime.assign(f[9]);
    t.FromStationName.assign(f[6]);
    t.FromTelecode.assign(f[6]);
    t.ToStationName.assign(f[7]);
    t.ToTelecode.assign(f[7]);
    t.Duration.assign(f[10]);
    t.CanBuy.assign(f[11]);
    t.LeftTicketStr.assign(f[12]);
    t.BusinessSeat.assign(f[32]);
    t.FirstClassSeat.assign(f[31]);
    t.SecondClassSeat.assign(f[30]);
    t.HardSeat.assign(f[29]);
    t.HardSleeper.assign(f[28]);
    t.NoSeat.assign(f[26]);
    t.ExtraClass25.assign(f[25]);
    t.SoftSeat.assign(f[24]);
    t.SoftSleeper.assign(f[23]);
    t.PremiumSoftSleeper.assign(f[21]);
    t.OtherClass.assign(f[22]);
    t.SecretStr.assign(f[0]);
    t.TrainLocation.assign(f[15]);
}

// The name of the first station with `telecode`, or nothing. The index is built from the same
// list; should the list have changed since, the walk over the list gives the answer.
const std::string* StationName(const std::vector<StationRecord>& stations,
                               const TelecodeIndex& index, const std::string& telecode) {
    const auto it = index.find(telecode);
    if (it == index.end()) return nullptr;
    if (it->second < stations.size() && stations[it->second].Telecode == telecode) {
        return &stations[it->second].Name;
    }
    for (const StationRecord& s : stations) {
        if (s.Telecode == telecode) return &s.Name;
    }
    return nullptr;
}

bool HasFieldsNeeded(std::string_view entry) {
    // n separators give n + 1 fields, but a separator at the very end adds none.
    const auto separators = static_cast<std::size_t>(std::count(entry.begin(), entry.end(), '|'));
    return separators + (entry.ends_with('|') ? 0 : 1) >= kFieldsNeeded;
}

// Field 3 (the train code) of an entry, found without splitting the whole entry.
std::string_view TrainCodeField(std::string_view entry) {
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t sep = entry.find('|', start);
        if (sep == std::string_view::npos) return {};
        start = sep + 1;
    }
    const std::size_t end = entry.find('|', start);
    return entry.substr(start, end == std::string_view::npos ? entry.size() - start : end - start);
}

}  // namespace

TelecodeIndex BuildTelecodeIndex(const std::vector<StationRecord>& stations) {
    TelecodeIndex index;
    index.reserve(stations.size());
    for (std::size_t i = 0; i < stations.size(); ++i) {
        index.emplace(stations[i].Telecode, i);  // keeps the first station of a code
    }
    return index;
}

StepResult ParseTrainRecords(std::string_view answer, const std::vector<StationRecord>& stations,
                             const TelecodeIndex& index, std::vector<TrainRecord>& trains) {
    if (HasServiceMessage(answer)) return StepRefused(ServiceMessage(answer));
    const std::optional<std::string_view> entries = EntryList(answer);
    if (!entries) return {StepOutcome::kUnreadable, {}};
    const std::string_view list = *entries;
    // Counting the usable entries first lets the records be built in place once, instead of
    // being moved on every growth of the caller's array.
    std::size_t usable = 0;
    ForEachQuotedItem(list, [&](std::string_view item) {
        usable += HasFieldsNeeded(item) ? 1 : 0;
        return true;
    });
    trains.reserve(trains.size() + usable);
    std::vector<std::string_view> fields;
    ForEachQuotedItem(list, [&](std::string_view item) {
        if (item == ",") return true;  // the text between two entries' quotes
        SplitView(item, "|", fields);
        if (fields.size() < kFieldsNeeded) return true;  // skipped, the rest is still read
        TrainRecord record;
        FillRecord(fields, record);
        if (const std::string* name = StationName(stations, index, record.FromTelecode)) {
            record.FromStationName = *name;
        }
        if (const std::string* name = StationName(stations, index, record.ToTelecode)) {
            record.ToStationName = *name;
        }
        trains.push_back(std::move(record));
        return true;
    });
    return StepOk();
}

GrabParseOutcome ParseGrabTrains(std::string_view answer, std::span<const std::string> trainCodes,
                                 std::vector<TrainRecord>& trains, std::string& message) {
    trains.clear();
    if (HasServiceMessage(answer)) {
        message = ServiceMessage(answer);
        return GrabParseOutcome::Message;
    }
    // A train is the entry whose code field equals a wanted code. A substring test would take
    // G123 for G1, or any train whose tokens happen to contain the code. One pass over the
    // answer serves every wanted train; the slots keep the trip's order.
    std::vector<std::optional<TrainRecord>> slots(trainCodes.size());
    std::size_t left = trainCodes.size();
    std::vector<std::string_view> fields;
    ForEachQuotedItem(EntryList(answer).value_or(std::string_view()), [&](std::string_view item) {
        const std::string_view code = TrainCodeField(item);
        const auto wanted = std::find(trainCodes.begin(), trainCodes.end(), code);
        if (wanted == trainCodes.end()) return true;
        std::optional<TrainRecord>& slot = slots[wanted - trainCodes.begin()];
        if (slot) return true;
        SplitView(item, "|", fields);
        if (fields.size() < kFieldsNeeded) return true;
        FillRecord(fields, slot.emplace());
        return --left > 0;
    });
    for (std::optional<TrainRecord>& slot : slots) {
        if (slot) trains.push_back(std::move(*slot));
    }
    return trains.empty() ? GrabParseOutcome::NotFound : GrabParseOutcome::Found;
}

}  // namespace railgrab
