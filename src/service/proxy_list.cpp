#include "service/answer_parsers.h"
#include "service/service_client.h"
#include "transport/text.h"

namespace railgrab {

StepResult ServiceClient::FetchProxyList() {
    Proxies.Publish({});
    // The provider is a plain web service of its own: no service cookies, default headers.
    WebRequestArgs args;
    args.url = settings_.proxySourceBase + "/pull/getfreeip/";
    const WebAnswer answer = SendWebRequest(args, settings_.transport);
    if (!answer.answered) return {StepOutcome::kNoAnswer, {}};
    // The new list replaces the empty one in one switch; no reader sees it half built.
    Proxies.Publish(ParseProxyList(Utf8ToLocal(answer.body)));
    if (Proxies.Size() == 0) return {StepOutcome::kNoResult, {}};
    return StepOk();
}

}  // namespace railgrab
