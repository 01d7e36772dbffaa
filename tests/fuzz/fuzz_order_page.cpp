// The order page and the small answers of the order sequence: queue count, order number and
// the proxy list, which all cut values out between fixed marks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "service/answer_parsers.h"
#include "transport/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page =
        railgrab::Utf8ToLocal(std::string_view(reinterpret_cast<const char*>(data), size));
    railgrab::ParseOrderPage(page);
    railgrab::JudgeQueueCount(page);
    railgrab::OrderIdOf(page);
    railgrab::ParseProxyList(page);
    return 0;
}
