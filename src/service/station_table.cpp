#include "service/station_table.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <memory>

#include "service/text_scan.h"

namespace railgrab {
namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

}  // namespace

std::string_view StationTableBytes() {
    return {reinterpret_cast<const char*>(kStationTableBytes), kStationTableSize};
}

std::string GbkToUtf8(std::string_view gbk) {
    const iconv_t raw = iconv_open("UTF-8", "GBK");
    if (raw == reinterpret_cast<iconv_t>(-1)) return {};
    const IconvHandle cd(raw);
    std::string out;
    out.resize(gbk.size() * 3 / 2 + 16);       // GBK's two bytes become at most three
    char* in = const_cast<char*>(gbk.data());  // iconv's interface is not const-correct
    std::size_t inLeft = gbk.size();
    std::size_t used = 0;
    while (inLeft > 0) {
        if (out.size() - used < 8) out.resize(out.size() * 2);
        char* dst = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const std::size_t rc = iconv(raw, &in, &inLeft, &dst, &outLeft);
        used = out.size() - outLeft;
        if (rc != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // An invalid or cut-off sequence: mark it and go on after its first byte.
        if (used == out.size()) out.resize(out.size() * 2);
        out[used++] = '?';
        ++in;
        --inLeft;
    }
    out.resize(used);
    return out;
}

std::vector<StationRecord> ParseStationTable(std::string_view utf8) {
    std::vector<StationRecord> stations;
    stations.reserve(2800);
    std::vector<std::string_view> fields;
    while (!utf8.empty()) {
        const std::size_t end = utf8.find("\r\n");
        const std::string_view line = utf8.substr(0, end);
        utf8.remove_prefix(end == std::string_view::npos ? utf8.size() : end + 2);
        SplitView(line, '|', fields);
        if (fields.size() != 6) continue;
        StationRecord s;
        s.Abbreviation.assign(fields[0]);
        s.Name.assign(fields[1]);
        s.Telecode.assign(fields[2]);
        s.Pinyin.assign(fields[3]);
        s.ShortPinyin.assign(fields[4]);
        std::from_chars(fields[5].data(), fields[5].data() + fields[5].size(), s.Index);
        stations.push_back(std::move(s));
    }
    return stations;
}

}  // namespace railgrab
