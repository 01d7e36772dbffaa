// The timed start's arithmetic: which opening a time of day names on the service's clock, and
// where on this machine's clocks a first query is aimed.
#include <gtest/gtest.h>

#include "grab/query_spread.h"
#include "grab/timed_start.h"

namespace railgrab {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

// 2026-12-15 00:30:00 UTC, 08:30:00 in China.
const system_clock::time_point kServiceNow{1'797'294'600s};

TEST(TimedStart, OpeningIsTheNextSuchTimeOfDayInChina) {
    struct Case {
        std::chrono::seconds timeOfDay;  // China time
        system_clock::time_point opening;
    };
    const Case cases[] = {
        {9h, kServiceNow + 30min},             // later today
        {8h + 30min + 1s, kServiceNow + 1s},   // a second from now
        {8h + 30min, kServiceNow + 24h},       // now: tomorrow's
        {8h, kServiceNow + 24h - 30min},       // past: tomorrow's
        {0s, kServiceNow + 24h - 8h - 30min},  // China midnight, 16:00 UTC
        {23h + 59min + 59s, kServiceNow + 15h + 29min + 59s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextOpening(c.timeOfDay, kServiceNow), c.opening) << c.timeOfDay.count();
    }
}

TEST(TimedStart, FirstQueryIsAimedAtTheOpeningOnThisMachinesClock) {
    const system_clock::time_point localNow{1'797'294'000s};
    const std::chrono::steady_clock::time_point steadyNow{1000s};
    struct Case {
        std::chrono::milliseconds offset;  // the service's clock ahead of this machine's
        std::chrono::seconds opensIn;      // on the service's clock
    };
    for (const Case c : {Case{5000ms, 10s}, Case{-40'000ms, 2s}, Case{0ms, 0s}}) {
        ClockOffset clock;
        clock.measured = true;
        clock.offset = c.offset;
        clock.uncertainty = 20ms;
        clock.roundTrip = 30ms;
        clock.setUp = 4ms;
        const QueryAim aim =
            AimAtOpening(localNow + c.offset + c.opensIn, clock, localNow, steadyNow);
        EXPECT_EQ(aim.arrival, steadyNow + c.opensIn + 20ms) << c.offset.count();
        EXPECT_EQ(aim.lead, 4ms + 15ms);
    }
}

TEST(QuerySpread, WorkerKOfNStartsKNthsOfAPeriodLate) {
    const std::chrono::steady_clock::time_point start{50s};
    struct Case {
        int k, n;
        std::chrono::steady_clock::duration late;
    };
    const std::chrono::steady_clock::duration second = 1s;
    const Case cases[] = {{0, 1, 0s},           {0, 31, 0s},
                          {1, 31, second / 31}, {30, 31, second * 30 / 31},
                          {3, 4, 750ms},        {2, 0, 0s}};
    for (const Case& c : cases) {
        EXPECT_EQ(FirstQueryTime(start, 1000ms, c.k, c.n), start + c.late) << c.k << "/" << c.n;
    }
}

}  // namespace
}  // namespace railgrab
