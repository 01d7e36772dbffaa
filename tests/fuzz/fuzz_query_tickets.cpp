// The query view's parse of a remaining-ticket answer, on any bytes the service might send.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "service/answer_parsers.h"
#include "service/station_table.h"
#include "transport/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<railgrab::StationRecord> stations =
        railgrab::ParseStationTable(railgrab::GbkToUtf8(railgrab::StationTableBytes()));
    static const railgrab::TelecodeIndex index = railgrab::BuildTelecodeIndex(stations);
    const std::string answer =
        railgrab::Utf8ToLocal(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<railgrab::TrainRecord> trains;
    railgrab::ParseTrainRecords(answer, stations, index, trains);
    return 0;
}
