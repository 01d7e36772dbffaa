#include "service/service_client.h"

// The header texts are copied from what the service's own web pages send; the service answers
// requests without a browser-like User-Agent with a redirect instead of data, so these texts
// are kept exactly as they are.

namespace railgrab {
namespace {

constexpr const char* kXhrUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/49.0.2623.75 Safari/537.36";
constexpr const char* kPageUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/39.0.2171.95 Safari/537.36";

}  // namespace

std::string XhrHeaders(const std::string& serviceBase) {
    return std::string("X-Requested-With: XMLHttpRequest\r\n") + "User-Agent: " + kXhrUserAgent +
           "\r\n" + "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n" +
           "Referer: " + serviceBase + "/otn/login/init\r\n" + "Upgrade-Insecure-Requests: 1";
}

std::string PageHeaders() {
    return std::string("User-Agent: ") + kPageUserAgent + "\r\n" +
           "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8" +
           "\r\n" + "Upgrade-Insecure-Requests: 1";
}

std::string CaptchaHeaders(const std::string& serviceBase) {
    return "Referer: " + serviceBase + "/otn/login/init\r\n" + PageHeaders();
}

std::string PassengerListHeaders(const std::string& serviceBase) {
    // No blank after the colon of the second line: the transport trims header values.
    return "Referer: " + serviceBase + "/otn/confirmPassenger/initDc\r\n" +
           "User-Agent:" + kPageUserAgent;
}

std::string TicketQueryHeaders(const std::string& serviceBase) {
    // The query page's own request names only its referrer and leaves the user agent to the
    // HTTP layer. The service turns away requests without a user agent, and our transport adds
    // none by itself, so the line is written here, with the browser of the other XHR requests.
    return "Referer: " + serviceBase + "/otn/leftTicket/init\r\n" + "User-Agent: " + kXhrUserAgent;
}

}  // namespace railgrab
