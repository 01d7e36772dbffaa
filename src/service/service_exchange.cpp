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
    answer.body = Utf8ToLocal(answer.body);
    return answer;
}

bool LandedOnLoginPage(const WebAnswer& answer) {
    const std::string_view address = answer.finalUrl;
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos) return false;
    const std::size_t path = address.find('/', scheme + 3);
    return path != std::string_view::npos && address.substr(path).starts_with("/otn/login/init");
}

WebAnswer PostForm(const ServiceSettings& settings, SharedCookies& cookies, const std::string& path,
                   const std::string& body, const std::string& proxy) {
    return ExchangeText(
        settings, cookies,
        ServiceRequest{path, "POST", body, XhrHeaders(settings.serviceBase), proxy});
}

}  // namespace railgrab
