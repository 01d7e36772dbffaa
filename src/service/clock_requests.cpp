#include <thread>

#include "service/service_client.h"
#include "service/service_exchange.h"
#include "transport/warm_connection.h"

namespace railgrab {

ClockOffset ServiceClient::MeasureServiceClock() const {
    // One connection kept for all samples, as a grab worker keeps its own: after the first, a
    // sample pays only its round trip, and the set-up it reports is that of a warm request.
    WarmConnection connection;
    const UseWarmConnection warm(connection);
    const auto sample = [this]() -> std::optional<ClockSample> {
        // The login page: every service answers it, and it needs no login. Its cookies would
        // start a new session, so they go to a jar of their own.
        SharedCookies dropped;
        const WebAnswer answer = SendServiceRequest(
            settings_, dropped, ServiceRequest{"/otn/login/init", {}, {}, PageHeaders(), {}});
        const std::optional<std::int64_t> second = ParseHttpDate(answer.date);
        if (!answer.answered || !second) return std::nullopt;
        return ClockSample{answer.sentAt, answer.roundTrip, *second};
    };
    return MeasureClockOffset(
        sample,
        [](std::chrono::system_clock::time_point until) { std::this_thread::sleep_until(until); },
        [] { return std::chrono::system_clock::now(); });
}

}  // namespace railgrab
