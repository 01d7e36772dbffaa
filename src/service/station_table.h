#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "service/records.h"
#include "transport/charset.h"  // GbkToUtf8, for reading the table

// The built-in station table (data/stations.txt, GBK with CR LF), compiled in byte for byte.
extern const unsigned char kStationTableBytes[];
extern const std::size_t kStationTableSize;

namespace railgrab {

// The built-in table's bytes as shipped.
std::string_view StationTableBytes();

// One record per CR LF separated line of six "|" separated fields; lines with another number
// of fields are left out, and an index that is not a number reads as 0.
std::vector<StationRecord> ParseStationTable(std::string_view utf8);

}  // namespace railgrab
