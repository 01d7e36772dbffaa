#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "grab/trip_task.h"

namespace railgrab {

// A task as the kept state file (format 2) holds it:
// {"from": {"name": "北京南", "telecode": "VNP"}, "to": {...},
//  "dates": ["2030-01-02"], "trains": ["G1"],
//  "passengers": [{"name": "张三", "type": "1", "typeName": "成人", "idType": "1",
//                  "idTypeName": "中国居民身份证", "idNo": "110...", "ticketType": "adult"}],
//  "seats": [{"class": "O", "seatPosition": "1F"}, {"class": "3", "berth": "lower"}],
//  "purpose": "adult", "priority": "trainFirst"}
// Enumerations are written as words ("adult", "child", "student", "disabledSoldier";
// "upper", "middle", "lower"; "adult", "student"; "trainFirst", "seatClassFirst").
nlohmann::json TaskToJson(const TripTask& task);

// The text at `key` of a JSON object; false when it is missing or no string.
bool ReadJsonString(const nlohmann::json& object, const char* key, std::string& out);

// The task of such an object; false, with `task` in an unspecified state, when a field is
// missing or of another type, or a word is none of the above.
bool TaskFromJson(const nlohmann::json& object, TripTask& task);

}  // namespace railgrab
