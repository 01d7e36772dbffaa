/*
 * Reads timing figures out of a simulator event log, leaving the log itself unchanged.
 */
#include "query_events.h"

#include <map>

#include "median.h"

namespace railgrab::bench {

double CycleMs(const std::vector<railsim::Event>& events) {
    std::map<std::string, std::vector<std::int64_t>> bySource;
    for (const railsim::Event& e : events) {
        if (e.path == "/otn/leftTicket/queryZ") bySource[e.source].push_back(e.timeUs);
    }
    std::vector<double> gaps;
    for (const auto& [source, times] : bySource) {
        // Gaps of all sources go into one median; a source with a single query adds none. Arrivals
        // at 0, 700000 and 1500000 us give 700 and 800 ms.
        for (std::size_t i = 1; i < times.size(); ++i)
            gaps.push_back((times[i] - times[i - 1]) / 1e3);
    }
    return Median(gaps);
}

std::int64_t FirstAfter(const std::vector<railsim::Event>& events, const std::string& path,
                        std::int64_t sinceUs) {
    std::int64_t first = -1;
    for (const railsim::Event& e : events) {
        // A negative `first` means no match yet.
        if (e.path == path && e.timeUs >= sinceUs && (first < 0 || e.timeUs < first)) {
            first = e.timeUs;
        }
    }
    return first;
}

}  // namespace railgrab::bench
