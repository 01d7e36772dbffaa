/*
 * Converts the notification settings to and from the JSON objects "mail" and "push". Both
 * directions use the same keys, and the security and push kinds are stored by name, so a change on
 * one side needs its match on the other. Reading is all or nothing: one missing or mistyped value
 * rejects the whole object.
 */
#include "app/notify_state_json.h"

namespace railgrab {
namespace {

using nlohmann::json;

// Checks the type before get, which would throw on a mismatch or turn a boolean into a number;
// false leaves `out` untouched.
template <class T>
bool Read(const json& object, const char* key, T& out) {
    const auto it = object.find(key);
    if (it == object.end()) return false;
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return false;
    } else if constexpr (std::is_same_v<T, int>) {
        if (!it->is_number_integer()) return false;
    } else {
        if (!it->is_string()) return false;
    }
    out = it->get<T>();
    return true;
}

}  // namespace

json NotifyToJson(const NotifySettings& settings) {
    const MailSettings& mail = settings.mail;
    return {{"mail",
             {{"enabled", mail.on},
              {"server", mail.server},
              {"port", mail.port},
              {"security", MailSecurityName(mail.security)},
              {"account", mail.account},
              {"recipient", mail.recipient}}},
            {"push", {{"enabled", settings.push.on}, {"kind", PushKindName(settings.push.kind)}}}};
}

bool NotifyFromJson(const json& object, NotifySettings& settings) {
    if (!object.is_object()) return false;
    const auto mail = object.find("mail");
    const auto push = object.find("push");
    if (mail == object.end() || !mail->is_object() || push == object.end() || !push->is_object()) {
        return false;
    }
    // Filled apart from `settings`, so a failure halfway through the chain below changes nothing
    // for the caller.
    NotifySettings read;
    std::string security;
    std::string kind;
    if (!Read(*mail, "enabled", read.mail.on) || !Read(*mail, "server", read.mail.server) ||
        !Read(*mail, "port", read.mail.port) || !Read(*mail, "security", security) ||
        !MailSecurityFromName(security, read.mail.security) ||
        !Read(*mail, "account", read.mail.account) ||
        !Read(*mail, "recipient", read.mail.recipient) || !Read(*push, "enabled", read.push.on) ||
        !Read(*push, "kind", kind) || !PushKindFromName(kind, read.push.kind)) {
        return false;
    }
    // Replaces the whole object: fields the JSON does not carry end up at their defaults.
    settings = std::move(read);
    return true;
}

}  // namespace railgrab
