// The service's clock over the wire: the Date header and round trip that every answer brings,
// the offset measured from them, and a sale opening that follows the service's clock.
#include <gtest/gtest.h>

#include <cstdlib>

#include "china_time.h"
#include "service/service_exchange.h"
#include "wire_support.h"

namespace railgrab::testing {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

railsim::Scenario WithClock(int offsetMs, std::vector<railsim::SaleOpening> openings = {}) {
    railsim::Scenario scenario = WireScenario();
    scenario.clockOffsetMs = offsetMs;
    scenario.openings = std::move(openings);
    return scenario;
}

TEST(ClockWire, EveryAnswerBringsItsDateAndRoundTrip) {
    SimService service(WithClock(-86'400'000));  // a day behind
    SharedCookies cookies;
    const auto before = system_clock::now();
    const auto steadyBefore = std::chrono::steady_clock::now();
    const WebAnswer answer = SendServiceRequest(
        service.Settings(), cookies, ServiceRequest{"/otn/login/init", {}, {}, PageHeaders(), {}});
    const auto took = std::chrono::steady_clock::now() - steadyBefore;
    const auto after = system_clock::now();
    ASSERT_TRUE(answer.answered) << answer.error;
    EXPECT_GE(answer.sentAt, before);
    EXPECT_LE(answer.sentAt, after);
    EXPECT_GT(answer.roundTrip.count(), 0);
    EXPECT_LE(answer.roundTrip, took);
    const std::optional<std::int64_t> second = ParseHttpDate(answer.date);
    ASSERT_TRUE(second) << answer.date;
    // The service's second lies a day before this machine's, within the exchange.
    const auto dayBefore = [](system_clock::time_point t) {
        return std::chrono::floor<std::chrono::seconds>(t - 24h).time_since_epoch().count();
    };
    EXPECT_GE(*second, dayBefore(before));
    EXPECT_LE(*second, dayBefore(after));
}

TEST(ClockWire, MeasuredOffsetLiesWithinTheRoundTripOfTheServicesOwn) {
    for (const int offsetMs : {3217, -1500}) {
        SimService service(WithClock(offsetMs));
        const ClockOffset measured = service.MakeClient()->MeasureServiceClock();
        ASSERT_TRUE(measured.measured);
        const auto error =
            std::abs((measured.offset - std::chrono::milliseconds(offsetMs)).count());
        EXPECT_LE(error, measured.uncertainty.count()) << offsetMs;
        // At worst the shortest exchange alone decides: half of its second and its round trip.
        // How far the aimed samples narrow that depends on when this loaded machine lets them
        // out; the clock tests measure it on a clock of their own.
        EXPECT_LE(
            measured.uncertainty,
            500ms + std::chrono::duration_cast<std::chrono::milliseconds>(measured.roundTrip / 2) +
                1ms)
            << offsetMs;
    }
}

TEST(ClockWire, SaleOpeningFollowsTheServicesClock) {
    // One opening an hour ahead of this machine's clock, China time.
    const auto at = system_clock::now() + 1h;
    const std::string date = TravelDate();
    const railsim::SaleOpening opening{"G123", date, "二等座", 7, railsim::ChinaDateTime(at)};
    struct Case {
        int offsetMs;
        int seats;
    };
    // A service an hour and a minute ahead is past the opening; one in step is not.
    for (const Case c : {Case{0, 30}, Case{3'660'000, 7}}) {
        SimService service(WithClock(c.offsetMs, {opening}));
        EXPECT_EQ(service.Sim().Seats("G123", date, "二等座"), c.seats) << c.offsetMs;
    }
}

}  // namespace
}  // namespace railgrab::testing
