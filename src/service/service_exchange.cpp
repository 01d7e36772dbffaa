#include "service/service_exchange.h"

#include <string_view>

#include "transport/text.h"

namespace railgrab {

WebAnswer SendServiceRequest(const ServiceSettings& settings, SharedCookies& cookies,
                             const ServiceRequest& request) {
    WebRequestArgs args;
    args.url = settings.serviceBase + request.path;
    args.method = request.method;
    args.body = request.body;
    args.cookies = &cookies;
    args.headers = request.headers;
    args.proxy = request.proxy;
    return SendWebRequest(args, settings.transport);
}

WebAnswer ExchangeText(const ServiceSettings& settings, SharedCookies& cookies,
                       const ServiceRequest& request) {
    WebAnswer answer = SendServiceRequest(settings, cookies, request);
    MakeLocalText(answer.body);
    return answer;
}

bool LandedOnLoginPage(const WebAnswer& answer) {
    const std::string_view address = answer.finalUrl;
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) return false;
    const std::size_t path = address.find('/', scheme + 3);
    if (path == std::string_view::npos) return false;
    constexpr std::string_view kLoginPage = "/otn/login/init";
    const std::string_view rest = address.substr(path);
    // The page itself, with or without a query: not a longer path that starts the same way.
    return rest.starts_with(kLoginPage) &&
           (rest.size() == kLoginPage.size() || rest[kLoginPage.size()] == '?' ||
            rest[kLoginPage.size()] == '#');
}

WebAnswer PostForm(const ServiceSettings& settings, SharedCookies& cookies, const std::string& path,
                   const std::string& body, const std::string& proxy) {
    return ExchangeText(
        settings, cookies,
        ServiceRequest{path, "POST", body, XhrHeaders(settings.serviceBase), proxy});
}

}  // namespace railgrab
