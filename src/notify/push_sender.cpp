/*
 * Turns a message into the HTTP POST that the chosen kind of receiver expects, and its answer into
 * a DeliveryResult. PushRequest only builds the request and does no network work; SendPush sends
 * it and judges the status.
 */
#include "notify/push_sender.h"

#include <nlohmann/json.hpp>

#include "notify/mail_message.h"
#include "transport/text.h"

namespace railgrab {
namespace {

constexpr std::size_t kBodyStartBytes = 200;
constexpr const char* kUserAgent = "User-Agent: railgrab";

// Cuts before converting, so a long error page costs little, and turns line breaks into spaces so
// that the reason stays on one log line.
std::string BodyStart(const std::string& body) {
    std::string start = Utf8ToLocal(body.substr(0, kBodyStartBytes));
    for (char& c : start) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return start;
}

}  // namespace

WebRequestArgs PushRequest(const PushSettings& push, const NotifyMessage& message) {
    WebRequestArgs args{.url = push.url, .method = "POST"};
    switch (push.kind) {
        case PushKind::kNtfy:
            // Header values have to be ASCII, so a Chinese title goes out encoded, while the body
            // can stay raw UTF-8.
            args.headers = std::string(kUserAgent) +
                           "\r\nContent-Type: text/plain; charset=utf-8\r\nTitle: " +
                           EncodedHeaderValue(message.title);
            args.bodyBytes = message.body;
            break;
        case PushKind::kServerChan:
            args.headers = std::string(kUserAgent) +
                           "\r\nContent-Type: application/x-www-form-urlencoded; charset=utf-8";
            args.bodyBytes =
                "title=" + UrlEncode(message.title) + "&desp=" + UrlEncode(message.body);
            break;
        case PushKind::kJson:
            args.headers =
                std::string(kUserAgent) + "\r\nContent-Type: application/json; charset=utf-8";
            // The `replace` handler puts U+FFFD in place of invalid UTF-8, where dump would
            // otherwise throw.
            args.bodyBytes = nlohmann::json{{"title", message.title},
                                            {"body", message.body},
                                            {"event", EventName(message.event)}}
                                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            break;
    }
    return args;
}

DeliveryResult SendPush(const PushSettings& push, const NotifyMessage& message,
                        const TransportConfig& config) {
    const WebAnswer answer = SendWebRequest(PushRequest(push, message), config);
    if (!answer.answered) return {false, answer.error};
    const std::string status = "HTTP " + std::to_string(answer.status);
    // A 204 counts as delivered with reason "HTTP 204"; a 403 fails with "HTTP 403: " and the
    // start of the body.
    if (answer.status >= 200 && answer.status < 300) return {true, status};
    return {false, status + ": " + BodyStart(answer.body)};
}

}  // namespace railgrab
