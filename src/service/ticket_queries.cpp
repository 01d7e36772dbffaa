#include "service/answer_parsers.h"
#include "service/service_client.h"
#include "service/service_exchange.h"
#include "transport/text.h"

namespace railgrab {
namespace {

// A station parameter is either a bare telegraph code or a station text "name|code"; the
// service wants the code. Both sides follow the from side's form.
void ReduceToTelecodes(std::string& from, std::string& to) {
    if (from.find('|') == std::string::npos) return;
    from = TextRightOf(from, "|");
    to = TextRightOf(to, "|");
}

ServiceRequest TicketQueryRequest(const ServiceSettings& settings, bool student,
                                  const std::string& date, const std::string& from,
                                  const std::string& to) {
    // Date and codes are ASCII, so they go into the query as they are.
    std::string path = "/otn/leftTicket/queryZ?leftTicketDTO.train_date=" + date +
                       "&leftTicketDTO.from_station=" + from + "&leftTicketDTO.to_station=" + to +
                       (student ? "&purpose_codes=0X00" : "&purpose_codes=ADULT");
    return ServiceRequest{std::move(path), {}, {}, TicketQueryHeaders(settings.serviceBase), {}};
}

}  // namespace

std::string ServiceClient::QueryTickets(bool student, const std::string& date, std::string& from,
                                        std::string& to, std::vector<TrainRecord>& trains) {
    ReduceToTelecodes(from, to);
    const WebAnswer answer = ExchangeText(settings_, SessionCookies,
                                          TicketQueryRequest(settings_, student, date, from, to));
    if (!answer.answered) return kNetworkFailure;
    return ParseTrainRecords(answer.body, Stations, telecodeIndex_, trains);
}

std::string ServiceClient::QueryTicketsForGrab(bool student, const std::string& date,
                                               std::string& from, std::string& to,
                                               TrainRecord& train, const std::string& trainCode,
                                               bool useProxy, int proxyIndex) {
    ReduceToTelecodes(from, to);
    ServiceRequest request = TicketQueryRequest(settings_, student, date, from, to);
    if (useProxy) {
        // A proxy worker whose entry does not exist sends nothing: going direct instead would
        // add a second direct poller on the user's own address, which the service's limit per
        // address punishes for every worker of the user.
        const std::optional<std::string> proxy = Proxies.Entry(proxyIndex);
        if (!proxy || proxy->empty()) return kNoProxyEntry;
        request.proxy = *proxy;
    }
    const WebAnswer answer = ExchangeText(settings_, SessionCookies, request);
    if (!answer.answered) return kNetworkFailure;
    std::string message;
    const GrabParseOutcome outcome = ParseGrabTrain(answer.body, trainCode, train, message);
    if (outcome == GrabParseOutcome::Message) return message;
    // The order sequence that may follow runs on the cookies of this latest query. Each text
    // is read or replaced under its own lock.
    OrderCookies.Replace(SessionCookies.Read());
    if (answer.body.empty()) return kEmptyQueryAnswer;
    return outcome == GrabParseOutcome::Found ? "成功" : "错误";
}

}  // namespace railgrab
