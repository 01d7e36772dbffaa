// The registry, the stop-aware pause and the attempt counter under concurrent use. Built and
// run under ThreadSanitizer as well (label "threaded").
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "grab/attempt_counter.h"
#include "grab/stop_aware_sleep.h"
#include "grab/worker_registry.h"

namespace railgrab {
namespace {

using namespace std::chrono_literals;

std::shared_ptr<Worker> MakeWorker(std::shared_ptr<GrabTask> task, bool useProxy) {
    auto worker = std::make_shared<Worker>();
    worker->task = std::move(task);
    worker->useProxy = useProxy;
    return worker;
}

std::shared_ptr<GrabTask> MakeTask(std::uint64_t key) {
    auto task = std::make_shared<GrabTask>();
    task->key = key;
    return task;
}

TEST(WorkerRegistry, StopFlagsEveryListedWorkerAndRefusesTheOldGeneration) {
    WorkerRegistry registry;
    registry.StopAllWorkers();  // on empty lists: only the generation moves
    const std::uint64_t generation = registry.Generation();
    const auto task = MakeTask(1);
    const auto direct = MakeWorker(task, false);
    const auto proxy = MakeWorker(task, true);
    ASSERT_TRUE(registry.RegisterWorker(direct, generation));
    ASSERT_TRUE(registry.RegisterWorker(proxy, generation));
    EXPECT_EQ(registry.DirectWorkers().size(), 1u);
    EXPECT_EQ(registry.ProxyWorkers().size(), 1u);

    registry.StopAllWorkers();
    EXPECT_TRUE(StopRequested(*direct));
    EXPECT_TRUE(StopRequested(*proxy));
    EXPECT_TRUE(registry.DirectWorkers().empty());
    EXPECT_TRUE(registry.ProxyWorkers().empty());
    EXPECT_FALSE(registry.RegisterWorker(MakeWorker(MakeTask(2), false), generation));
    EXPECT_TRUE(registry.RegisterWorker(MakeWorker(MakeTask(2), false), registry.Generation()));
}

// Deleting a row stops its task in every launch still listed, and nothing else.
TEST(WorkerRegistry, StopOfOneTaskLeavesOtherTasksAndTheLists) {
    WorkerRegistry registry;
    const auto firstLaunch = MakeTask(1);
    const auto secondLaunch = MakeTask(1);
    const auto other = MakeTask(2);
    for (const auto& task : {firstLaunch, secondLaunch, other}) {
        ASSERT_TRUE(registry.RegisterWorker(MakeWorker(task, true), 0));
    }
    EXPECT_TRUE(registry.TaskRunning(1));
    registry.StopTask(1);
    EXPECT_TRUE(firstLaunch->stop.stop_requested());
    EXPECT_TRUE(secondLaunch->stop.stop_requested());
    EXPECT_FALSE(other->stop.stop_requested());
    EXPECT_FALSE(registry.TaskRunning(1));
    EXPECT_TRUE(registry.TaskRunning(2));
    EXPECT_EQ(registry.ProxyWorkers().size(), 3u);
}

// Launchers register while another thread stops: every worker that was registered is
// flagged, and once a launcher's registration is refused, none of its later ones succeeds.
TEST(WorkerRegistry, ConcurrentLaunchersAndStops) {
    WorkerRegistry registry;
    constexpr int kLaunchers = 4;
    constexpr int kPerLauncher = 200;
    std::vector<std::vector<std::shared_ptr<Worker>>> registered(kLaunchers);
    std::vector<std::thread> threads;
    for (int l = 0; l < kLaunchers; ++l) {
        threads.emplace_back([&, l] {
            const std::uint64_t generation = registry.Generation();
            for (int i = 0; i < kPerLauncher; ++i) {
                const auto worker = MakeWorker(MakeTask(i), i % 2 == 0);
                if (!registry.RegisterWorker(worker, generation)) {
                    worker->stop.request_stop();
                    break;
                }
                registered[l].push_back(worker);
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < 5; ++i) registry.StopAllWorkers();
    });
    for (auto& thread : threads) thread.join();
    registry.StopAllWorkers();
    for (const auto& list : registered) {
        for (const auto& worker : list) EXPECT_TRUE(StopRequested(*worker));
    }
}

TEST(PauseUnlessStopped, RunsItsCourseWithoutAStop) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(PauseUnlessStopped({}, 20ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

// A stop wakes pauses of an hour at once. There is no timed check: a lost wake-up leaves its
// thread asleep far beyond the test's time-out, and the test fails by that time-out.
TEST(PauseUnlessStopped, StopWakesEverySleeper) {
    constexpr int kSleepers = 50;
    std::vector<Worker> workers(kSleepers);
    std::atomic<int> woken = 0;
    std::atomic<int> stoppedEarly = 0;
    std::vector<std::thread> threads;
    for (auto& worker : workers) {
        threads.emplace_back([&] {
            if (!PauseUnlessStopped(worker.stop.get_token(), 1h)) ++stoppedEarly;
            ++woken;
        });
    }
    std::this_thread::sleep_for(20ms);
    for (auto& worker : workers) worker.stop.request_stop();
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(woken.load(), kSleepers);
    EXPECT_EQ(stoppedEarly.load(), kSleepers);
    EXPECT_FALSE(PauseUnlessStopped(workers[0].stop.get_token(), 1h));
}

TEST(AttemptCounter, ShownValuesNeverGoBackwards) {
    AttemptCounter counter;
    std::mutex shownMutex;
    std::vector<std::int64_t> shown;
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                counter.Count([&](std::int64_t value) {
                    const std::lock_guard lock(shownMutex);
                    shown.push_back(value);
                });
            }
        });
    }
    for (auto& thread : threads) thread.join();
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(kThreads * kEach));
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], std::int64_t(i + 1));
    EXPECT_EQ(counter.Value(), kThreads * kEach);
}

}  // namespace
}  // namespace railgrab
