/*
 * Builds the JSON envelopes by filling an ordered object key by key and passing it to DumpLine, so
 * the order of the assignments is the order of keys sent.
 */
#include "answers.h"

namespace railsim {

const char* const kJsonType = "application/json;charset=UTF-8";
const char* const kHtmlType = "text/html;charset=utf-8";

std::string DumpLine(const OrderedJson& j) {
    // Indent -1 keeps the text on one line. The replace handler turns invalid UTF-8 into U+FFFD,
    // where the default would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Envelope(const OrderedJson& data, bool status,
                     const std::vector<std::string>& messages) {
    OrderedJson j;
    j["validateMessagesShowId"] = "_validatorMessage";
    j["status"] = status;
    j["httpstatus"] = 200;
    j["data"] = data;
    j["messages"] = messages;
    j["validateMessages"] = OrderedJson::object();
    return DumpLine(j);
}

std::string Refusal(const std::vector<std::string>& messages, bool status) {
    OrderedJson j;
    j["validateMessagesShowId"] = "_validatorMessage";
    j["status"] = status;
    j["httpstatus"] = 200;
    j["messages"] = messages;
    j["validateMessages"] = OrderedJson::object();
    return DumpLine(j);
}

std::string BusyAnswer() {
    // Unlike the default for refusals, status is true here.
    return Refusal({text::kBusy}, true);
}

std::string UnknownPathAnswer() {
    return R"({"status":false,"c_url":"leftTicket/query","c_name":"CLeftTicketUrl"})";
}

}  // namespace railsim
