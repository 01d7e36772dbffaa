#pragma once

#include <string>

namespace railgrab {

// How the mail connection is secured: TLS from the first byte (usually port 465), or a plain
// connection that the STARTTLS command turns into TLS (usually port 587). Never unencrypted.
enum class MailSecurity { kImplicitTls, kStartTls };

// The three kinds of push receiver.
enum class PushKind { kNtfy, kServerChan, kJson };

inline constexpr int kDefaultSmtpPort = 465;

struct MailSettings {
    bool on = false;
    std::string server;  // host name or address, without a scheme
    int port = kDefaultSmtpPort;
    MailSecurity security = MailSecurity::kImplicitTls;
    std::string account;   // the login name, usually the sender's address
    std::string password;  // secret: kept in the system keyring only
    std::string recipient;
};

struct PushSettings {
    bool on = false;
    PushKind kind = PushKind::kNtfy;
    std::string url;  // secret: it holds the topic or the key
};

struct NotifySettings {
    MailSettings mail;
    PushSettings push;
};

// The channels' names in the program's log and the dialog.
inline constexpr const char* kMailChannelName = "邮件";
inline constexpr const char* kPushChannelName = "推送";

// The settings as the state file keeps them: names of the enumerations that stay the same
// when the enumerations are reordered. A name that is not known gives false.
const char* MailSecurityName(MailSecurity security);
bool MailSecurityFromName(const std::string& name, MailSecurity& out);
const char* PushKindName(PushKind kind);
bool PushKindFromName(const std::string& name, PushKind& out);

}  // namespace railgrab
