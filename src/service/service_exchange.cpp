#include "service/service_exchange.h"

#include "transport/text.h"

namespace railgrab {

std::string SendServiceRequest(const ServiceSettings& settings, SharedCookies& cookies,
                               const ServiceRequest& request) {
    WebRequestArgs args;
    args.url = settings.serviceBase + request.path;
    args.method = request.method;
    args.body = request.body;
    args.cookies = &cookies;
    args.headers = request.headers;
    args.proxy = request.proxy;
    return WebRequest(args, settings.transport);
}

std::string ExchangeText(const ServiceSettings& settings, SharedCookies& cookies,
                         const ServiceRequest& request) {
    return Utf8ToLocal(SendServiceRequest(settings, cookies, request));
}

std::string PostForm(const ServiceSettings& settings, SharedCookies& cookies,
                     const std::string& path, const std::string& body, const std::string& proxy) {
    return ExchangeText(
        settings, cookies,
        ServiceRequest{path, "POST", body, XhrHeaders(settings.serviceBase), proxy});
}

}  // namespace railgrab
