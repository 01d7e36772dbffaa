// Reading the service's clock: the Date header parser and the offset measurement, against a
// service of known offset simulated on a clock of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "service/service_clock.h"

namespace railgrab {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::system_clock;

TEST(HttpDate, ReadsTheServiceFormAndRefusesEveryOther) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> seconds;
    };
    const Case cases[] = {
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Tue, 15 Dec 2026 00:30:07 GMT", 1797294607},
        {"Thu, 29 Feb 2024 23:59:59 GMT", 1709251199},
        {"Wed, 15 Dec 2026 00:30:07 GMT", std::nullopt},  // the weekday does not fit
        {"Fri, 30 Feb 2024 00:00:00 GMT", std::nullopt},  // no such day
        {"Tue, 15 Dez 2026 00:30:07 GMT", std::nullopt},  // no such month
        {"Tue, 15 Dec 2026 24:00:00 GMT", std::nullopt},
        {"Tue, 15 Dec 2026 00:30:07 UTC", std::nullopt},
        {"Tue, 15 Dec 2026 0:30:07 GMT", std::nullopt},
        {"Tue, 15 Dec 2026 00:30:0x GMT", std::nullopt},
        {"Tuesday, 15-Dec-26 00:30:07 GMT", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHttpDate(c.text), c.seconds) << c.text;
}

// A service whose clock runs `offset` ahead of the test's and answers each request `arrival`
// of the way into its round trip, stamping the second it is in. The test's clock only moves
// when a request takes its time or the measurement waits.
struct SimulatedService {
    milliseconds offset;
    microseconds roundTrip;
    double arrival;
    microseconds setUp;
    system_clock::time_point now = system_clock::time_point(1'797'294'607'123'456us);
    int samples = 0;

    std::optional<ClockSample> Sample() {
        ++samples;
        now += setUp;
        const system_clock::time_point sent = now;
        const auto stamped =
            sent + std::chrono::duration_cast<microseconds>(roundTrip * arrival) + offset;
        now += roundTrip;
        return ClockSample{
            sent, roundTrip,
            std::chrono::floor<std::chrono::seconds>(stamped).time_since_epoch().count()};
    }
};

TEST(ClockOffsetMeasure, FindsTheOffsetWithinWhatTheRoundTripAllows) {
    struct Case {
        milliseconds offset;
        microseconds roundTrip;
        double arrival;
    };
    const Case cases[] = {
        {0ms, 30ms, 0.5},      {3217ms, 30ms, 0.5},       {-1500ms, 30ms, 0.9},
        {999ms, 30ms, 0.1},    {-86'399'001ms, 5ms, 0.5}, {42ms, 200ms, 0.3},
        {123'456ms, 1ms, 0.5}, {-7ms, 60ms, 0.0},         {500ms, 60ms, 1.0},
    };
    for (const Case& c : cases) {
        SimulatedService service{c.offset, c.roundTrip, c.arrival, 3ms};
        const ClockOffset measured = MeasureClockOffset([&] { return service.Sample(); },
                                                        [&](system_clock::time_point until) {
                                                            if (until > service.now)
                                                                service.now = until;
                                                        },
                                                        [&] { return service.now; }, 8);
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.count() << " ms, round trip "
                                        << c.roundTrip.count() << " us");
        ASSERT_TRUE(measured.measured);
        EXPECT_EQ(service.samples, 8);
        EXPECT_LE(std::abs((measured.offset - c.offset).count()), measured.uncertainty.count());
        // Eight samples halve a second seven times (to 8 ms); each answer's own range is a round
        // trip wide, so half a round trip is what no sampling can take away.
        const auto bound = std::chrono::duration_cast<milliseconds>(c.roundTrip / 2) + 8ms;
        EXPECT_LE(measured.uncertainty, bound);
        EXPECT_EQ(measured.roundTrip, c.roundTrip);
        EXPECT_EQ(measured.setUp, 3ms);
    }
}

TEST(ClockOffsetMeasure, SlowAnswersAndMissingOnesDoNotSpoilTheReading) {
    // One answer took a whole second: its range is wide and must not widen or shift the result.
    const system_clock::time_point t0(1'797'294'607'000'000us);
    const std::vector<ClockSample> samples = {
        {t0 + 100ms, 10ms, 1'797'294'607 + 5},   // offset in [4.89 s, 5.9 s]
        {t0 + 1950ms, 10ms, 1'797'294'608 + 5},  // in [4.04 s, 5.05 s]
        {t0 + 3000ms, 1000ms, 1'797'294'612},    // slow, and wrong if read: in [0 s, 1 s]
    };
    const ClockOffset reading = EstimateClockOffset(samples);
    ASSERT_TRUE(reading.measured);
    EXPECT_EQ(reading.offset, 4970ms);
    EXPECT_EQ(reading.uncertainty, 80ms);
    EXPECT_EQ(reading.roundTrip, 10ms);

    EXPECT_FALSE(EstimateClockOffset({}).measured);
    int asked = 0;
    const ClockOffset none = MeasureClockOffset(
        [&]() -> std::optional<ClockSample> {
            ++asked;
            return std::nullopt;
        },
        [](system_clock::time_point) {}, [] { return system_clock::now(); }, 4);
    EXPECT_EQ(asked, 4);
    EXPECT_FALSE(none.measured);
}

}  // namespace
}  // namespace railgrab
