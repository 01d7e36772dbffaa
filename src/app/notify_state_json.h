#pragma once

#include <nlohmann/json.hpp>

#include "notify/notify_settings.h"

namespace railgrab {

// The e-mail and push settings as the state file keeps them: never the password or the push
// URL, whatever `settings` holds.
nlohmann::json NotifyToJson(const NotifySettings& settings);
// Back from the file; false, leaving `settings` as it was, for an object not in that shape.
bool NotifyFromJson(const nlohmann::json& object, NotifySettings& settings);

}  // namespace railgrab
