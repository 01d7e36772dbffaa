/*
 * Fills the client's station list and answers typed prefixes from it with a linear scan.
 */
#include "service/answer_parsers.h"
#include "service/service_client.h"
#include "service/station_table.h"

namespace railgrab {

void ServiceClient::LoadStations() {
    Stations = ParseStationTable(GbkToUtf8(StationTableBytes()));
    // Built from the list just assigned, so it has to follow every change of Stations.
    telecodeIndex_ = BuildTelecodeIndex(Stations);
}

void ServiceClient::SearchStations(const std::string& typed, bool pinyinMode,
                                   std::vector<std::string>& matches) const {
    // Letter mode needs two letters: one letter would list a large part of the country.
    if (pinyinMode && typed.size() < 2) return;
    for (const StationRecord& s : Stations) {
        // Prefixes are compared byte for byte, case included; empty text in name mode matches
        // every station.
        const bool match = pinyinMode
                               ? (s.Pinyin.starts_with(typed) || s.Abbreviation.starts_with(typed))
                               : s.Name.starts_with(typed);
        if (!match) continue;
        std::string text;
        text.reserve(s.Name.size() + 1 + s.Telecode.size());
        // Gives "name|telecode", appended without clearing what `matches` already holds.
        text.append(s.Name).append("|").append(s.Telecode);
        matches.push_back(std::move(text));
    }
}

}  // namespace railgrab
