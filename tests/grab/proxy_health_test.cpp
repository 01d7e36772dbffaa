// Which proxy entries carry queries: drops after failures in a row, and a dropped address
// named again by a later list, within its rest and after it.
#include "grab/proxy_health.h"

#include <gtest/gtest.h>

#include <chrono>

namespace railgrab {
namespace {

using namespace std::chrono_literals;

constexpr auto kRefetchGap = 1min;

// Entry 1 fails kFailuresToDrop times in a row and is dropped; its worker moves to entry 3,
// the one no worker holds.
void DropEntryOne(ProxyHealth& health) {
    health.Take(1);
    health.Take(2);
    for (int failure = 1; failure < ProxyHealth::kFailuresToDrop; ++failure) {
        ASSERT_EQ(health.Report(1, false).index, 1) << "failure " << failure;
    }
    const ProxyHealth::Verdict verdict = health.Report(1, false);
    ASSERT_TRUE(verdict.dropped);
    ASSERT_EQ(verdict.index, 3);
}

TEST(ProxyHealth, FailuresInARowDropAnEntryAndACarriedQueryStartsTheCountAgain) {
    ProxyPool pool;
    pool.Publish({"127.0.0.11:8001", "127.0.0.12:8002", "127.0.0.13:8003"});
    ProxyHealth health(pool, kRefetchGap, 1h);
    health.Take(2);
    for (int round = 0; round < 3; ++round) {
        for (int failure = 1; failure < ProxyHealth::kFailuresToDrop; ++failure) {
            EXPECT_FALSE(health.Report(2, false).dropped);
        }
        EXPECT_EQ(health.Report(2, true).index, 2);
    }
    EXPECT_EQ(health.Counts(), (ProxyCounts{3, 0}));
    DropEntryOne(health);
    EXPECT_EQ(health.Counts(), (ProxyCounts{2, 1}));
}

// The same list fetched again: within the rest after the drop the address stays dropped; a
// fetch after it takes the address back, with its failures counted from nothing, and a worker
// left without an entry gets it.
TEST(ProxyHealth, DroppedAddressComesBackOnlyInAListFetchedAfterItsRest) {
    struct Case {
        std::chrono::milliseconds rest;
        ProxyCounts afterRefetch;
    };
    for (const Case& c : {Case{1h, {2, 1}}, Case{0ms, {3, 0}}}) {
        SCOPED_TRACE(c.rest.count());
        ProxyPool pool;
        const ProxyPool::List list{"127.0.0.11:8001", "127.0.0.12:8002", "127.0.0.13:8003"};
        pool.Publish(list);
        ProxyHealth health(pool, kRefetchGap, c.rest);
        DropEntryOne(health);
        pool.Publish(list);
        EXPECT_EQ(health.Counts(), c.afterRefetch);
        const bool back = c.afterRefetch.failed == 0;
        // A worker without an entry is given the first free one.
        EXPECT_EQ(health.Report(0, false).index, back ? 1 : 0);
        if (!back) continue;
        for (int failure = 1; failure < ProxyHealth::kFailuresToDrop; ++failure) {
            EXPECT_EQ(health.Report(1, false).index, 1);
        }
        EXPECT_TRUE(health.Report(1, false).dropped);
    }
}

}  // namespace
}  // namespace railgrab
