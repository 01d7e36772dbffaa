// The passenger list answer, read with its regular expression. Every field read stands in the
// answer as the value of its own key, and the passengers read survive a round trip: written
// back in the service's shape and read again, they come out the same.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "service/answer_parsers.h"
#include "transport/text.h"

namespace {

struct KeyedField {
    const char* key;
    const std::string* value;
};

std::vector<KeyedField> FieldsOf(const railgrab::PassengerRecord& p) {
    return {{"passenger_name", &p.passenger_name},
            {"sex_name", &p.sex_name},
            {"passenger_type", &p.passenger_type},
            {"passenger_type_name", &p.passenger_type_name},
            {"passenger_id_type_code", &p.passenger_id_type_code},
            {"passenger_id_type_name", &p.passenger_id_type_name},
            {"passenger_id_no", &p.passenger_id_no},
            {"mobile_no", &p.mobile_no}};
}

// The service's passenger object, keys in its order, with the fields read.
std::string PassengerObject(const railgrab::PassengerRecord& p) {
    return R"({"code":"1","passenger_name":")" + p.passenger_name +
           R"(","sex_code":"M","sex_name":")" + p.sex_name +
           R"(","born_date":"1990-01-01 00:00:00","country_code":"CN","passenger_id_type_code":")" +
           p.passenger_id_type_code + R"(","passenger_id_type_name":")" + p.passenger_id_type_name +
           R"(","passenger_id_no":")" + p.passenger_id_no + R"(","passenger_type":")" +
           p.passenger_type + R"(","passenger_flag":"0","passenger_type_name":")" +
           p.passenger_type_name + R"(","mobile_no":")" + p.mobile_no +
           R"(","phone_no":"","email":"","address":"","postalcode":"","first_letter":"","recordCount":"1","total_times":"99","index_id":"0","gat_born_date":"","gat_valid_date_start":"","gat_valid_date_end":"","gat_version":""})";
}

bool Same(const railgrab::PassengerRecord& a, const railgrab::PassengerRecord& b) {
    return a.passenger_name == b.passenger_name && a.sex_name == b.sex_name &&
           a.passenger_type == b.passenger_type && a.passenger_type_name == b.passenger_type_name &&
           a.passenger_id_type_code == b.passenger_id_type_code &&
           a.passenger_id_type_name == b.passenger_id_type_name &&
           a.passenger_id_no == b.passenger_id_no && a.mobile_no == b.mobile_no;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer =
        railgrab::Utf8ToLocal(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<railgrab::PassengerRecord> passengers;
    railgrab::ParsePassengers(answer, passengers);

    bool quoted = false;
    std::string list;
    for (const railgrab::PassengerRecord& p : passengers) {
        for (const auto& [key, value] : FieldsOf(p)) {
            if (answer.find(std::string(key) + "\":\"" + *value + "\"") == std::string::npos) {
                __builtin_trap();
            }
            quoted = quoted || value->find('"') != std::string::npos;
        }
        list += (list.empty() ? "" : ",") + PassengerObject(p);
    }
    // A field with a quote in it was cut by the pattern's look-ahead, not by the answer's
    // syntax; written back it would read differently, so only quote-free lists go round.
    if (quoted) return 0;
    std::vector<railgrab::PassengerRecord> again;
    const railgrab::StepResult result = railgrab::ParsePassengers(
        R"({"status":true,"data":{"normal_passengers":[)" + list + R"(]},"messages":[]})", again);
    if (!result.Ok() || again.size() != passengers.size()) __builtin_trap();
    for (std::size_t i = 0; i < again.size(); ++i) {
        if (!Same(again[i], passengers[i])) __builtin_trap();
    }
    return 0;
}
