// The timed start's arithmetic: which opening a time of day names on the service's clock, and
// where on this machine's clocks a first query is aimed; and its wait for the launch on clocks
// the test moves, through a suspend of the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "grab/query_spread.h"
#include "grab/timed_start.h"
#include "grab/timed_start_wait.h"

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

TEST(TimedStart, AnOpeningLessThanAnHourBackHasJustPassed) {
    struct Case {
        std::chrono::seconds timeOfDay;  // China time; the service's now is 08:30:00
        std::optional<system_clock::time_point> passed;
    };
    const Case cases[] = {
        {8h + 30min, kServiceNow},  // this very second
        {8h + 29min + 59s, kServiceNow - 1s},
        {7h + 30min + 1s, kServiceNow - 59min - 59s},
        {7h + 30min, std::nullopt},       // an hour back: tomorrow's is meant
        {8h + 30min + 1s, std::nullopt},  // still ahead
        {20h, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JustPassedOpening(c.timeOfDay, kServiceNow), c.passed) << c.timeOfDay.count();
    }
    // Across China midnight: 23:50 seen at 00:10 the next day.
    EXPECT_EQ(JustPassedOpening(23h + 50min, kServiceNow - 8h - 20min), kServiceNow - 8h - 40min);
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

// A machine whose clocks the test moves: each pause moves both by its length; a suspend moves
// only the wall clock, as a machine asleep does. Measurements of the service's clock are
// counted and give `remeasured`.
class FakeMachine {
  public:
    MachineClocks Clocks() {
        MachineClocks clocks;
        clocks.wallNow = [this] { return wall_; };
        clocks.steadyNow = [this] { return steady_; };
        clocks.pause = [this](const std::stop_token& stop, std::chrono::milliseconds d) {
            wall_ += d;
            steady_ += d;
            ++pauses_;
            if (pauses_ == suspendAtPause_) wall_ += suspendFor_;
            if (pauses_ == stopAtPause_) stopper_.request_stop();
            return !stop.stop_requested();
        };
        return clocks;
    }
    ClockOffset Measure() {
        ++measurements_;
        return remeasured_;
    }
    void SuspendAfterPause(int pause, std::chrono::seconds length) {
        suspendAtPause_ = pause;
        suspendFor_ = length;
    }
    void StopAtPause(int pause) { stopAtPause_ = pause; }

    system_clock::time_point wall_{1'797'294'000s};
    std::chrono::steady_clock::time_point steady_{1000s};
    ClockOffset remeasured_;
    int measurements_ = 0;
    int pauses_ = 0;
    std::stop_source stopper_;

  private:
    int suspendAtPause_ = -1;
    std::chrono::seconds suspendFor_{0};
    int stopAtPause_ = -1;
};

ClockOffset MeasuredOffset(std::chrono::milliseconds offset) {
    ClockOffset clock;
    clock.measured = true;
    clock.offset = offset;
    clock.uncertainty = 20ms;
    return clock;
}

TEST(TimedStartWait, LaunchesOnTimeOnTheWallClockThroughASuspendAndMeasuresAgainAfterIt) {
    struct Case {
        const char* what;
        int suspendAtPause;  // -1: none
        std::chrono::seconds suspend;
        bool remeasureWorks;
        int measurements;
    };
    const Case cases[] = {
        {"no sleep: waits for the moment, measures nothing", -1, 0s, true, 0},
        {"an hour asleep two hours ahead", 600, 1h, true, 1},
        {"asleep through the opening: launches at the wake", 600, 5h, true, 1},
        {"a failed measurement after the wake keeps the old offset", 600, 1h, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMachine machine;
        const ClockOffset before = MeasuredOffset(5000ms);
        machine.remeasured_ = MeasuredOffset(c.remeasureWorks ? 7000ms : 0ms);
        machine.remeasured_.measured = c.remeasureWorks;
        machine.SuspendAfterPause(c.suspendAtPause, c.suspend);
        const system_clock::time_point startWall = machine.wall_;
        const system_clock::time_point opening = startWall + before.offset + 3h;
        const std::optional<ClockOffset> aimBy =
            WaitForLaunch(opening, before, machine.stopper_.get_token(), machine.Clocks(),
                          [&machine] { return machine.Measure(); });
        ASSERT_TRUE(aimBy.has_value());
        EXPECT_EQ(machine.measurements_, c.measurements);
        const ClockOffset expected =
            c.measurements > 0 && c.remeasureWorks ? machine.remeasured_ : before;
        EXPECT_EQ(aimBy->offset, expected.offset);
        // On the service's clock as last measured: at the launch moment, or at the wake when
        // that came later; never the sleep's length late, and never a pause too early.
        const system_clock::time_point due = LaunchMoment(opening, expected);
        const system_clock::time_point launched = ServiceTime(*aimBy, machine.wall_);
        const system_clock::time_point woke =
            ServiceTime(expected, startWall + std::chrono::seconds(c.suspendAtPause) + c.suspend);
        EXPECT_GE(launched, due);
        if (c.suspend < 3h) {
            EXPECT_LE(launched - due, 1ms);
        } else {
            EXPECT_EQ(launched, woke);
        }
    }
}

TEST(TimedStartWait, AStopEndsTheWaitWithoutALaunch) {
    FakeMachine machine;
    machine.StopAtPause(3);
    const ClockOffset clock = MeasuredOffset(0ms);
    EXPECT_FALSE(WaitForLaunch(machine.wall_ + 1h, clock, machine.stopper_.get_token(),
                               machine.Clocks(), [&machine] { return machine.Measure(); })
                     .has_value());
    EXPECT_EQ(machine.pauses_, 3);
    // A stop that came before the wait began: not a single pause.
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_FALSE(
        WaitForLaunch(machine.wall_ - 1h, clock, stopped.get_token(), machine.Clocks(), [&machine] {
            return machine.Measure();
        }).has_value());
    EXPECT_EQ(machine.pauses_, 3);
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

// The n workers of a task query k/n of a period apart, one query each a period: counted in
// nths of a period, worker k's query c goes out at c*n + k. Over the trip's d dates each date
// is polled n/d times a period, its polls about d/n of a period apart (exactly so when n mod d
// is 1, as with 31 workers on 3 dates), and every worker's queries cover all dates.
TEST(QuerySpread, WorkersSpreadTheirQueriesEvenlyOverTheDates) {
    struct Case {
        int n;
        int d;
    };
    const Case cases[] = {{31, 3}, {1, 1}, {1, 3}, {4, 2}, {21, 5}, {30, 3}, {11, 5}, {2, 5}};
    constexpr int kPeriods = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " workers, " + std::to_string(c.d) + " dates");
        std::vector<std::string> dates;
        for (int j = 0; j < c.d; ++j) dates.push_back("2026-12-" + std::to_string(20 + j));
        std::map<std::string, std::vector<int>> polls;  // date -> moments, in order
        for (int period = 0; period < kPeriods; ++period) {
            for (int k = 0; k < c.n; ++k) {
                polls[QueryDate(dates, k, period)].push_back(period * c.n + k);
            }
        }
        for (int k = 0; k < c.n; ++k) {
            std::set<std::string> covered;
            for (int query = 0; query < c.d; ++query) covered.insert(QueryDate(dates, k, query));
            EXPECT_EQ(covered.size(), dates.size()) << "worker " << k;
        }
        ASSERT_EQ(polls.size(), dates.size());
        for (const auto& [date, moments] : polls) {
            EXPECT_NEAR(static_cast<double>(moments.size()) / kPeriods,
                        static_cast<double>(c.n) / c.d, 0.5)
                << date;
            int widest = 0;
            for (std::size_t i = 1; i < moments.size(); ++i) {
                widest = std::max(widest, moments[i] - moments[i - 1]);
            }
            // d apart within a period; where one period meets the next, less than 2d.
            if (c.n % c.d == 1 % c.d) {
                EXPECT_EQ(widest, c.d) << date;
            } else {
                EXPECT_LT(widest, 2 * c.d) << date;
            }
        }
    }
    EXPECT_EQ(QueryDate({}, 3, 7), "");
}

}  // namespace
}  // namespace railgrab
