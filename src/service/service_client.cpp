#include "service/service_client.h"

#include "transport/pattern_matcher.h"

namespace railgrab {

ServiceClient::ServiceClient(ServiceSettings settings) : settings_(std::move(settings)) {
    // Loaded before the client is handed to any thread; only read from then on.
    LoadStations();
}

int ServiceClient::TextsBetween(std::string_view text, std::string_view startMark,
                                std::string_view endMark, std::vector<std::string>& items,
                                bool caseSensitive, int maxLength, std::string_view prefix,
                                std::string_view suffix, bool keepStart, bool keepEnd,
                                int startPos) const {
    return railgrab::TextsBetween(text, startMark, endMark, items, caseSensitive, maxLength, prefix,
                                  suffix, keepStart, keepEnd, startPos);
}

std::string ServiceClient::FormatQueueTrainDate(const std::string& timeValue) const {
    return railgrab::FormatQueueTrainDate(timeValue);
}

}  // namespace railgrab
