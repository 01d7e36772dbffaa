#include "service/answer_members.h"
#include "service/answer_parsers.h"
#include "service/json_text.h"
#include "service/text_scan.h"

namespace railgrab {
namespace {

// getQueueCount's refusal without a reason of the service's.
constexpr const char* kQueueCountFailed = "获取队列数量失败";

// The {...} object right after the first `key` of a page script, braces inside quoted texts
// not counted; empty when the key, the object or its end is missing.
std::string_view ScriptObjectAfter(std::string_view script, std::string_view key) {
    const std::size_t at = script.find(key);
    if (at == std::string_view::npos) return {};
    const std::size_t open = at + key.size();
    if (open >= script.size() || script[open] != '{') return {};
    std::size_t depth = 0;
    char quote = 0;
    for (std::size_t i = open; i < script.size(); ++i) {
        const char c = script[i];
        if (quote != 0) {
            if (c == '\\') {
                ++i;  // an escaped character, a quote included
            } else if (c == quote) {
                quote = 0;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return script.substr(open, i - open + 1);
        }
    }
    return {};
}

// The travel date as the order request holds it: a Java date object whose 'time' is its
// milliseconds. The page names other dates too (the query's 'train_date' is a yyyyMMdd text,
// the departure and arrival are dates on 1970-01-01), so the value is read from that object.
std::string_view OrderTrainDateMillis(std::string_view page) {
    const std::string_view date =
        ScriptObjectAfter(ScriptObjectAfter(page, "'orderRequestDTO':"), "'train_date':");
    constexpr std::string_view kTime = "'time':";
    const std::size_t at = date.find(kTime);
    if (at == std::string_view::npos) return {};
    const std::size_t start = at + kTime.size();
    std::size_t end = start;
    if (end < date.size() && date[end] == '-') ++end;
    while (end < date.size() && date[end] >= '0' && date[end] <= '9') ++end;
    return end > start && date[end - 1] != '-' ? date.substr(start, end - start)
                                               : std::string_view();
}

}  // namespace

OrderPageValues ParseOrderPage(std::string_view page) {
    OrderPageValues v;
    v.token = ViewBetween(page, "globalRepeatSubmitToken = '", "';");
    v.leftTicketStr = ViewBetween(page, "leftTicketStr':'", "','");
    v.trainDate = OrderTrainDateMillis(page);
    v.keyCheckIsChange = ViewBetween(page, "'key_check_isChange':'", "','");
    return v;
}

StepResult JudgeSubmitOrder(std::string_view answer) {
    if (MemberIs(answer, "status", true) && !HasServiceMessage(answer)) return StepOk();
    return StepRefused(ServiceMessage(answer));
}

std::string RefusalReason(std::string_view answer) {
    std::string reason = ErrMsgOf(answer);
    return reason.empty() ? ServiceMessage(answer) : reason;
}

StepResult JudgeQueueEntry(std::string_view answer) {
    if (MemberIs(answer, "submitStatus", true)) return StepOk();
    const bool refused = MemberIs(answer, "submitStatus", false) ||
                         MemberIs(answer, "status", false) || HasServiceMessage(answer);
    // Only a refusal the service spelled out means that nothing was queued.
    if (!refused) return {StepOutcome::kUnreadable, {}};
    return StepRefused(RefusalReason(answer));
}

StepResult JudgeQueueCount(std::string_view answer) {
    if (HasServiceMessage(answer)) {
        std::string message = ServiceMessage(answer);
        return StepRefused(message.empty() ? kQueueCountFailed : std::move(message));
    }
    if (answer.find("true") == std::string_view::npos) return StepRefused(kQueueCountFailed);
    if (ViewBetween(answer, "op_2\":\"", "\"") == "true") {
        return StepRefused("当前排队人数大于剩余票数!");
    }
    // The ticket value is "seats" or "seats,standing". It ends at its comma or at its closing
    // quote: cutting only at the next comma would read a lone "0" as 0" followed by the next
    // key, and report a sold-out class as a success.
    constexpr std::string_view kTicketKey = "ticket\":\"";
    const std::size_t key = answer.find(kTicketKey);
    if (key == std::string_view::npos) return StepOk();
    const std::size_t start = key + kTicketKey.size();
    const std::size_t end = answer.find_first_of(",\"", start);
    if (end != std::string_view::npos && answer.substr(start, end - start) == "0") {
        return StepRefused("未知错误!");
    }
    return StepOk();
}

SeatChoiceFlags ParseSeatChoiceFlags(std::string_view answer) {
    // Each flag is read where its own key stands, so one flag's text never answers another's.
    // Only the plain text Y allows: an escape that decodes to Y is not how the service says it.
    const auto yes = [answer](std::string_view key) {
        const std::size_t at = answer.find(key);
        return at != std::string_view::npos && answer.substr(at + key.size()).starts_with("Y\"");
    };
    SeatChoiceFlags flags;
    flags.canChooseSeats = yes("\"canChooseSeats\":\"");
    flags.seatTypes = JsonTextAfter(answer, "\"choose_Seats\":\"");
    flags.canChooseBeds = yes("\"canChooseBeds\":\"");
    flags.canChooseMid = yes("\"isCanChooseMid\":\"");
    return flags;
}

std::string OrderIdOf(std::string_view answer) {
    return std::string(ViewBetween(answer, "orderId\":\"", "\""));
}

std::vector<std::string> ParseProxyList(std::string_view answer) {
    std::vector<std::string_view> lines;
    SplitView(answer, "\n", lines);
    std::vector<std::string> entries;
    entries.reserve(lines.size());
    for (std::string_view line : lines) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        entries.emplace_back(line);
    }
    return entries;
}

}  // namespace railgrab
