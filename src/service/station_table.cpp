/*
 * Exposes the compiled-in station bytes and splits decoded table text into records. The caller
 * converts the bytes from GBK to UTF-8 between the two steps.
 */
#include "service/station_table.h"

#include <charconv>

#include "transport/text_view.h"

namespace railgrab {

std::string_view StationTableBytes() {
    return {reinterpret_cast<const char*>(kStationTableBytes), kStationTableSize};
}

std::vector<StationRecord> ParseStationTable(std::string_view utf8) {
    std::vector<StationRecord> stations;
    stations.reserve(2800);
    std::vector<std::string_view> lines;
    SplitView(utf8, "\r\n", lines);
    std::vector<std::string_view> fields;
    for (const std::string_view line : lines) {
        SplitView(line, "|", fields);
        if (fields.size() != 6) continue;
        StationRecord s;
        // The fields are views into `utf8`; assigning copies them, so the records may outlive the
        // input.
        s.Abbreviation.assign(fields[0]);
        s.Name.assign(fields[1]);
        s.Telecode.assign(fields[2]);
        s.Pinyin.assign(fields[3]);
        s.ShortPinyin.assign(fields[4]);
        // Leaves Index unchanged when no number can be read; "12x" still gives 12.
        std::from_chars(fields[5].data(), fields[5].data() + fields[5].size(), s.Index);
        stations.push_back(std::move(s));
    }
    return stations;
}

}  // namespace railgrab
