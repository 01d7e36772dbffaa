/*
 * Builds one mail in memory and hands it to libcurl as a single blocking SMTP transfer. The
 * MailExchange in SendMail is the state both callbacks share: ReadMessage advances through the
 * text as libcurl asks for more, and KeepServerReply overwrites the latest reply as the server
 * answers. The options have to be set before curl_easy_perform, and the list and buffers they
 * point to must stay alive while it runs. After a failure, FailureReason chooses between the
 * server's words and libcurl's.
 */
#include "notify/mail_sender.h"

#include <curl/curl.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "notify/mail_message.h"
#include "transport/curl_trust.h"
#include "transport/text.h"

namespace railgrab {
namespace {

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// What the callbacks of one mail exchange share.
struct MailExchange {
    std::string text;  // the message after DATA
    // Bytes of `text` already handed to libcurl; never more than text.size(), so the subtraction
    // in ReadMessage cannot wrap.
    std::size_t sent = 0;
    std::string lastReply;  // the server's latest reply line
};

// Several delivery threads can reach SendMail at the same moment, and curl_global_init is not
// thread-safe on every platform, so one caller runs it while the others wait.
void GlobalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Copies the next piece, limited by the buffer and by what remains. With 1000 bytes of text, 400
// sent and room for 16384, it copies 600; the next call returns 0, which libcurl takes as the end
// of the message.
std::size_t ReadMessage(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* ex = static_cast<MailExchange*>(user);
    const std::size_t n = std::min(size * count, ex->text.size() - ex->sent);
    std::memcpy(buffer, ex->text.data() + ex->sent, n);
    ex->sent += n;
    return n;
}

// Only what the server said is kept: what the client sent holds the login.
int KeepServerReply(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    if (type != CURLINFO_HEADER_IN) return 0;
    auto* ex = static_cast<MailExchange*>(user);
    // `data` has no terminating zero, so the length has to come from `size`.
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) ex->lastReply = Utf8ToLocal(line);
    return 0;
}

std::string MailUrl(const MailSettings& mail) {
    const char* scheme = mail.security == MailSecurity::kImplicitTls ? "smtps://" : "smtp://";
    const bool ipv6 = mail.server.find(':') != std::string::npos;
    const std::string host = ipv6 ? "[" + mail.server + "]" : mail.server;
    return scheme + host + ":" + std::to_string(mail.port);
}

// The server's reply tells why better than curl's summary of it; a refused connection or a
// failed certificate check has no reply.
std::string FailureReason(CURLcode code, const MailExchange& ex, const char* errorText,
                          bool replied) {
    // A reply starting with 2 or 3 means the server accepted the last step, so it does not explain
    // the failure: after "250 OK" and a time-out, the time-out is reported.
    if (replied && !ex.lastReply.empty() && ex.lastReply[0] != '2' && ex.lastReply[0] != '3') {
        return ex.lastReply;
    }
    return *errorText != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(code));
}

}  // namespace

DeliveryResult SendMail(const MailSettings& mail, const NotifyMessage& message,
                        const TransportConfig& config) {
    GlobalInitOnce();
    const std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) return {false, "libcurl could not start a mail exchange"};
    CURL* h = handle.get();
    MailExchange ex;
    ex.text = MailText(mail.account, mail.recipient, message, std::chrono::system_clock::now());
    std::array<char, CURL_ERROR_SIZE> errorText{};

    const std::string url = MailUrl(mail);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // STARTTLS or nothing: the password never crosses the wire unencrypted.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    UseTransportTrust(h, config);
    curl_easy_setopt(h, CURLOPT_USERNAME, mail.account.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, mail.password.c_str());
    // MailAddress has taken out any angle brackets and line ends, so the pair added here is the
    // only one in the command.
    const std::string from = "<" + MailAddress(mail.account) + ">";
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
    // libcurl keeps the pointer to this list without copying it, so `recipients` has to live past
    // curl_easy_perform.
    std::unique_ptr<curl_slist, SlistDeleter> recipients(
        curl_slist_append(nullptr, ("<" + MailAddress(mail.recipient) + ">").c_str()));
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &ex);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(ex.text.size()));
    // Without verbose mode libcurl never calls the debug function, and lastReply would stay empty.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &KeepServerReply);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &ex);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText.data());
    // Keeps libcurl from using signals for time-outs, which would be unsafe with several delivery
    // threads running.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(config.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(config.totalTimeout.count()));

    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK) return {true, ex.lastReply};
    long replyCode = 0;
    // Stays 0 when no reply code arrived, which sends FailureReason to libcurl's own error text.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &replyCode);
    return {false, FailureReason(code, ex, errorText.data(), replyCode != 0)};
}

}  // namespace railgrab
