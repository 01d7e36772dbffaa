#pragma once

// Remaining-ticket answers shaped like the service's: 39 "|" separated fields per entry.

#include <string>
#include <vector>

namespace railgrab::testing {

struct EntrySpec {
    std::string code = "G1";
    std::string trainNo = "24000000G10I";
    std::string from = "VNP";
    std::string to = "AOH";
    std::string secret = "SECRET%2Bx%0A";
    std::string second = "有";  // 二等座
    std::string first = "8";    // 一等座
    std::string business = "无";
};

// One entry of 39 fields; position p holds "f<p>" unless set here.
inline std::string MakeEntry(const EntrySpec& s) {
    std::vector<std::string> f(39);
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = "f" + std::to_string(i);
    f[0] = s.secret;
    f[1] = "预订";
    f[2] = s.trainNo;
    f[3] = s.code;
    f[6] = s.from;
    f[7] = s.to;
    f[8] = "09:00";
    f[9] = "13:28";
    f[10] = "04:28";
    f[11] = "Y";
    f[12] = "LEFT" + s.code;
    f[15] = "P2";
    f[30] = s.second;
    f[31] = s.first;
    f[32] = s.business;
    f[38] = "";
    std::string entry;
    for (std::size_t i = 0; i < f.size(); ++i) entry += (i ? "|" : "") + f[i];
    return entry;
}

// The answer envelope around the given entries.
inline std::string TicketAnswer(const std::vector<std::string>& entries) {
    std::string list;
    for (std::size_t i = 0; i < entries.size(); ++i) list += (i ? ",\"" : "\"") + entries[i] + "\"";
    return R"({"data":{"flag":"1","map":{"VNP":"北京南","AOH":"上海虹桥"},"result":[)" + list +
           R"(]},"httpstatus":200,"messages":"","status":true})";
}

}  // namespace railgrab::testing
