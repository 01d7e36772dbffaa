#include <algorithm>

#include "service/answer_parsers.h"
#include "service/json_text.h"
#include "service/text_scan.h"

namespace railgrab {

int TextsBetween(std::string_view text, std::string_view startMark, std::string_view endMark,
                 std::vector<std::string>& items, bool caseSensitive, int maxLength,
                 std::string_view prefix, std::string_view suffix, bool keepStart, bool keepEnd,
                 int startPos) {
    items.clear();
    // With an empty start mark the search position would never advance past an empty item.
    if (startMark.empty()) return 0;
    std::size_t pos = static_cast<std::size_t>(std::max(startPos, 0));
    while (true) {
        const std::size_t s = FindMark(text, startMark, pos, caseSensitive);
        if (s == std::string_view::npos) break;
        const std::size_t afterStart = s + startMark.size();
        const std::size_t e = FindMark(text, endMark, afterStart, caseSensitive);
        if (e == std::string_view::npos) break;
        pos = afterStart;
        std::string item(prefix);
        item += TrimBlanks(text.substr(afterStart, e - afterStart));
        item += suffix;
        if (item.empty()) continue;
        if (keepStart) item.insert(0, startMark);
        if (keepEnd) item += endMark;
        if (maxLength <= 0 || item.size() < static_cast<std::size_t>(maxLength)) {
            items.push_back(std::move(item));
        }
        pos = e;
    }
    return static_cast<int>(items.size());
}

std::string ServiceMessage(std::string_view answer) {
    return JsonTextAfter(answer, "messages\":[\"");
}

std::string ErrMsgOf(std::string_view answer) {
    return JsonTextAfter(answer, "errMsg\":\"");
}

bool HasServiceMessage(std::string_view answer) {
    return answer.find("messages\":[\"") != std::string_view::npos;
}

}  // namespace railgrab
