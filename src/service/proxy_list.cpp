#include "service/answer_parsers.h"
#include "service/service_client.h"
#include "transport/text.h"

namespace railgrab {

std::string ServiceClient::FetchProxyList() {
    Proxies.Publish({});
    // The provider is a plain web service of its own: no service cookies, default headers.
    WebRequestArgs args;
    args.url = settings_.proxySourceBase + "/pull/getfreeip/";
    const WebAnswer answer = SendWebRequest(args, settings_.transport);
    if (!answer.answered) return kNetworkFailure;
    // The new list replaces the empty one in one switch; no reader sees it half built.
    Proxies.Publish(ParseProxyList(Utf8ToLocal(answer.body)));
    return Proxies.Size() > 0 ? "成功" : "失败";
}

}  // namespace railgrab
