/*
 * Picks message texts out of raw JSON answers by searching for a fixed key.
 */
#include "service/answer_parsers.h"
#include "service/json_text.h"

namespace railgrab {

std::string ServiceMessage(std::string_view answer) {
    return JsonTextAfter(answer, "messages\":[\"");
}

std::string ErrMsgOf(std::string_view answer) {
    return JsonTextAfter(answer, "errMsg\":\"");
}

bool HasServiceMessage(std::string_view answer) {
    // The opening quote is part of the key, so an empty array does not match.
    return answer.find("messages\":[\"") != std::string_view::npos;
}

}  // namespace railgrab
