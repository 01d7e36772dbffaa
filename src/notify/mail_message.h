#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "notify/notify_message.h"

namespace railgrab {

// An address as typed, made safe to stand in a header line or an SMTP command: CR, LF and angle
// brackets taken out, so that a value typed into a box cannot add a header or a command.
std::string MailAddress(std::string text);

// A header value as RFC 2047 encoded words ("=?UTF-8?B?...?="), each at most 75 characters and
// cut only between whole UTF-8 characters, folded onto continuation lines (CR LF and a space).
// Printable ASCII without "=?" stays as it is.
std::string EncodedHeaderValue(std::string_view text);

// The Date header's value for `when`: "Tue, 15 Dec 2026 15:44:54 +0800", in China time, the time
// the rest of the message speaks in.
std::string MailDate(std::chrono::system_clock::time_point when);

// A new Message-ID "<random.time@domain>": `domain` is the sender's (the part after "@").
std::string NewMessageId(std::string_view domain, std::chrono::system_clock::time_point when);

// The whole message as it goes to the server after DATA: the headers (From, To, Subject, Date,
// Message-ID, MIME-Version, Content-Type text/plain UTF-8, base64), an empty line, the body in
// base64 lines of 76 characters; every line ends with CR LF.
std::string MailText(const std::string& from, const std::string& to, const NotifyMessage& message,
                     std::chrono::system_clock::time_point when);

}  // namespace railgrab
