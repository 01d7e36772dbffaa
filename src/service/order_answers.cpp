#include "service/answer_parsers.h"
#include "service/text_scan.h"

namespace railgrab {

OrderPageValues ParseOrderPage(std::string_view page) {
    OrderPageValues v;
    v.token = ViewBetween(page, "globalRepeatSubmitToken = '", "';");
    v.leftTicketStr = ViewBetween(page, "leftTicketStr':'", "','");
    v.trainDate = ViewBetween(page, "'train_date':'", "',");
    v.keyCheckIsChange = ViewBetween(page, "'key_check_isChange':'", "','");
    return v;
}

std::string JudgeSubmitOrder(std::string_view answer) {
    if (answer.find("status\":true") != std::string_view::npos && !HasServiceMessage(answer)) {
        return "成功";
    }
    return ServiceMessage(answer);
}

std::string JudgeQueueCount(std::string_view answer) {
    if (HasServiceMessage(answer)) {
        std::string message = ServiceMessage(answer);
        return message.empty() ? "获取队列数量失败" : message;
    }
    if (answer.find("true") == std::string_view::npos) return "获取队列数量失败";
    if (ViewBetween(answer, "op_2\":\"", "\"") == "true") return "当前排队人数大于剩余票数!";
    // The ticket value is "seats" or "seats,standing". It ends at its comma or at its closing
    // quote: cutting only at the next comma would read a lone "0" as 0" followed by the next
    // key, and report a sold-out class as a success.
    constexpr std::string_view kTicketKey = "ticket\":\"";
    const std::size_t key = answer.find(kTicketKey);
    if (key == std::string_view::npos) return "成功";
    const std::size_t start = key + kTicketKey.size();
    const std::size_t end = answer.find_first_of(",\"", start);
    if (end != std::string_view::npos && answer.substr(start, end - start) == "0") {
        return "未知错误!";
    }
    return "成功";
}

std::string OrderIdOf(std::string_view answer) {
    return std::string(ViewBetween(answer, "orderId\":\"", "\""));
}

std::vector<std::string> ParseProxyList(std::string_view answer) {
    std::vector<std::string_view> lines;
    SplitView(answer, '\n', lines);
    std::vector<std::string> entries;
    entries.reserve(lines.size());
    for (std::string_view line : lines) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        entries.emplace_back(line);
    }
    return entries;
}

}  // namespace railgrab
