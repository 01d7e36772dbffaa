#include "service/answer_parsers.h"
#include "service/service_client.h"
#include "transport/text.h"

namespace railgrab {

namespace {

// The provider's list, or nothing when it did not answer.
std::optional<ProxyPool::List> DownloadProxyList(const ServiceSettings& settings) {
    // The provider is a plain web service of its own: no service cookies, default headers.
    WebRequestArgs args;
    args.url = settings.proxySourceBase + "/pull/getfreeip/";
    const WebAnswer answer = SendWebRequest(args, settings.transport);
    if (!answer.answered) return std::nullopt;
    return ParseProxyList(Utf8ToLocal(answer.body));
}

}  // namespace

std::string ServiceClient::FetchProxyList() {
    Proxies.Publish({});
    std::optional<ProxyPool::List> list = DownloadProxyList(settings_);
    if (!list) return kNetworkFailure;
    // The new list replaces the empty one in one switch; no reader sees it half built.
    Proxies.Publish(std::move(*list));
    return Proxies.Size() > 0 ? "成功" : "失败";
}

std::string ServiceClient::RefetchProxyList() {
    std::optional<ProxyPool::List> list = DownloadProxyList(settings_);
    if (!list) return kNetworkFailure;
    if (list->empty()) return "失败";
    Proxies.Publish(std::move(*list));
    return "成功";
}

}  // namespace railgrab
