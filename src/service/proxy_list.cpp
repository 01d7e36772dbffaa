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

StepResult ServiceClient::FetchProxyList() {
    Proxies.Publish({});
    std::optional<ProxyPool::List> list = DownloadProxyList(settings_);
    if (!list) return {StepOutcome::kNoAnswer, {}};
    // The new list replaces the empty one in one switch; no reader sees it half built.
    Proxies.Publish(std::move(*list));
    if (Proxies.Size() == 0) return {StepOutcome::kNoResult, {}};
    return StepOk();
}

StepResult ServiceClient::RefetchProxyList() {
    std::optional<ProxyPool::List> list = DownloadProxyList(settings_);
    if (!list) return {StepOutcome::kNoAnswer, {}};
    if (list->empty()) return {StepOutcome::kNoResult, {}};
    Proxies.Publish(std::move(*list));
    return StepOk();
}

}  // namespace railgrab
