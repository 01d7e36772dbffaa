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

StepResult ServiceClient::QueryTickets(bool student, const std::string& date, std::string& from,
                                       std::string& to, std::vector<TrainRecord>& trains) {
    ReduceToTelecodes(from, to);
    const WebAnswer answer = ExchangeText(settings_, SessionCookies,
                                          TicketQueryRequest(settings_, student, date, from, to));
    if (!answer.answered) return {StepOutcome::kNoAnswer, {}};
    return ParseTrainRecords(answer.body, Stations, telecodeIndex_, trains);
}

StepResult ServiceClient::QueryTicketsForGrab(bool student, const std::string& date,
                                              std::string& from, std::string& to,
                                              const std::vector<std::string>& trainCodes,
                                              std::vector<TrainRecord>& trains, bool useProxy,
                                              int proxyIndex) {
    ReduceToTelecodes(from, to);
    ServiceRequest request = TicketQueryRequest(settings_, student, date, from, to);
    trains.clear();
    if (useProxy) {
        // A proxy worker whose entry does not exist sends nothing: going direct instead would
        // add a second direct poller on the user's own address, which the service's limit per
        // address punishes for every worker of the user.
        const std::optional<std::string> proxy = Proxies.Entry(proxyIndex);
        if (!proxy || proxy->empty()) return {StepOutcome::kNotSent, {}};
        request.proxy = *proxy;
    }
    const WebAnswer answer = ExchangeText(settings_, SessionCookies, request);
    if (!answer.answered) return {StepOutcome::kNoAnswer, {}};
    std::string message;
    const GrabParseOutcome outcome = ParseGrabTrains(answer.body, trainCodes, trains, message);
    if (outcome == GrabParseOutcome::Message) {
        if (message == kBusyQueryAnswer) return {StepOutcome::kBusy, std::move(message)};
        return StepRefused(std::move(message));
    }
    // The order sequence that may follow runs on the cookies of this latest query. Each text
    // is read or replaced under its own lock.
    OrderCookies.Replace(SessionCookies.Read());
    // An answer without a body is the service's other way of turning away too many queries.
    if (answer.body.empty()) return {StepOutcome::kBusy, {}};
    if (outcome == GrabParseOutcome::NotFound) return {StepOutcome::kNoResult, {}};
    return StepOk();
}

}  // namespace railgrab
