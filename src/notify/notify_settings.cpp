/*
 * Converts the mail security and push kind enumerations to stored names and back; the strings must
 * stay as they are, or settings saved earlier no longer load.
 */
#include "notify/notify_settings.h"

namespace railgrab {

const char* MailSecurityName(MailSecurity security) {
    return security == MailSecurity::kStartTls ? "starttls" : "tls";
}

// Matches exactly, including case; on an unknown name `out` keeps its value, so the caller's
// default survives.
bool MailSecurityFromName(const std::string& name, MailSecurity& out) {
    if (name == "tls") {
        out = MailSecurity::kImplicitTls;
    } else if (name == "starttls") {
        out = MailSecurity::kStartTls;
    } else {
        return false;
    }
    return true;
}

const char* PushKindName(PushKind kind) {
    switch (kind) {
        case PushKind::kNtfy:
            return "ntfy";
        case PushKind::kServerChan:
            return "serverchan";
        case PushKind::kJson:
            return "json";
    }
    return "ntfy";
}

// Compares against PushKindName, so the two directions cannot drift apart; a new kind also has to
// join this list.
bool PushKindFromName(const std::string& name, PushKind& out) {
    for (const PushKind kind : {PushKind::kNtfy, PushKind::kServerChan, PushKind::kJson}) {
        if (name == PushKindName(kind)) {
            out = kind;
            return true;
        }
    }
    return false;
}

}  // namespace railgrab
