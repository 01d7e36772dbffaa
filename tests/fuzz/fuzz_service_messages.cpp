// The JSON text reader behind the service's messages and errMsg. The input is read twice: as
// an answer of any shape (the reader must then give valid UTF-8), and as a message that is
// written into the service's envelope, escaped as JSON, and must come back unchanged. The
// first byte chooses whether non-ASCII characters travel as they are or as \u escapes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "service/answer_parsers.h"
#include "service/json_text.h"
#include "transport/text.h"

namespace {

// The code point of the valid UTF-8 sequence at `i`, advancing `i` past it.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += length;
    return cp;
}

void AppendEscape(std::string& out, char32_t unit) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(unit));
    out += text;
}

// `text` as the inside of a JSON string.
std::string JsonEscaped(std::string_view text, bool escapeNonAscii) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t cp = NextCodePoint(text, i);
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp < 0x20) {
            AppendEscape(out, cp);
        } else if (cp >= 0x80 && escapeNonAscii) {
            if (cp >= 0x10000) {
                AppendEscape(out, 0xD800 + ((cp - 0x10000) >> 10));
                AppendEscape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                AppendEscape(out, cp);
            }
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool escapeNonAscii = data[0] & 1;
    const std::string input =
        railgrab::Utf8ToLocal(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

    // Any answer: what is read is valid UTF-8, like every internal text.
    for (const std::string& read : {railgrab::ServiceMessage(input), railgrab::ErrMsgOf(input),
                                    railgrab::JsonTextFrom(input).value_or(std::string())}) {
        if (railgrab::Utf8ToLocal(read) != read) __builtin_trap();
    }

    // The input as a message: it comes back whole from either place the service puts one.
    const std::string escaped = JsonEscaped(input, escapeNonAscii);
    const std::string refusal =
        R"({"validateMessagesShowId":"_validatorMessage","status":true,"httpstatus":200,"messages":[")" +
        escaped + R"(","x"],"validateMessages":{}})";
    const std::string errMsg = R"({"status":true,"data":{"errMsg":")" + escaped +
                               R"(","submitStatus":false},"messages":[]})";
    if (railgrab::ServiceMessage(refusal) != input || railgrab::ErrMsgOf(errMsg) != input) {
        __builtin_trap();
    }
    // Either envelope is a refusal of the queue entry that carries the message.
    const railgrab::StepResult refused = railgrab::StepRefused(input);
    if (railgrab::JudgeQueueEntry(errMsg) != refused) __builtin_trap();
    if (railgrab::JudgeQueueEntry(refusal) != refused && !input.empty()) __builtin_trap();
    // The cancel and the unpaid-order lookup read a refusal that keeps the true status as the
    // refusal it is: its message, never a success or "no order".
    if (railgrab::JudgeCancelOrder(refusal) !=
        railgrab::StepRefused(input.empty() ? "失败" : input)) {
        __builtin_trap();
    }
    if (!input.empty() && railgrab::JudgeCancelOrder(errMsg) != refused) __builtin_trap();
    if (input.find("orderDBList") == std::string::npos &&
        railgrab::JudgeUnfinishedOrders(refusal) != refused) {
        __builtin_trap();
    }
    return 0;
}
