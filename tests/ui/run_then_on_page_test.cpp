// The pages' one way to a blocking call and back: results reach the window thread, a page that
// is gone gets nothing, and a call that finds no thread is reported instead of ending the
// program.
#include <sys/resource.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/call_pool.h"
#include "ui/run_then_on_page.h"
#include "ui_harness.h"

using namespace railgrab;
using railgrab::testing::kPatienceMs;

namespace {

// Holds calls inside the pool until the test opens it.
class Gate {
  public:
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void Pass() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// Held by a call: counts when the pool thread has let go of the call.
class ReleaseCounter {
  public:
    explicit ReleaseCounter(std::atomic<int>& released) : released_(released) {}
    ~ReleaseCounter() { ++released_; }
    ReleaseCounter(const ReleaseCounter&) = delete;
    ReleaseCounter& operator=(const ReleaseCounter&) = delete;

  private:
    std::atomic<int>& released_;
};

// Pool threads let go of their calls late while it lasts.
class ReleaseDelay {
  public:
    explicit ReleaseDelay(std::chrono::milliseconds delay) { DelayCallReleasesForTesting(delay); }
    ~ReleaseDelay() { DelayCallReleasesForTesting(std::chrono::milliseconds(0)); }
    ReleaseDelay(const ReleaseDelay&) = delete;
    ReleaseDelay& operator=(const ReleaseDelay&) = delete;
};

// What a modal message box does while it is open: a nested event loop, here one that the user
// closes `afterMs` after `done` holds.
void RunModalLoop(const std::function<bool()>& done, int afterMs) {
    QEventLoop modal;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &modal, [&] {
        if (!done()) return;
        poll.stop();
        QTimer::singleShot(afterMs, &modal, &QEventLoop::quit);
    });
    poll.start(2);
    modal.exec();
}

constexpr char kNoRoomArgument[] = "--without-room-for-threads";

long VirtualMemoryBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7)) * 1024;
    }
    return -1;
}

}  // namespace

class RunThenOnPageTest : public QObject {
    Q_OBJECT

  private slots:
    void aCallWithoutAThreadIsReported();
    void resultsArriveOnTheWindowThread();
    void moreCallsThanThreadsAllArrive();
    void aResultForADestroyedPageIsDropped();
    void eachCallIsDeliveredOnceThoughItsDeliveryOpensAModalBox();
    void aCallThePoolDropsDeliversNothing();
};

// A fresh copy of this program whose address space has no room for another thread stack: the
// call is refused, reported on stderr and never run, the page keeps no watcher, and the
// process goes on to its normal end.
void RunThenOnPageTest::aCallWithoutAThreadIsReported() {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromUtf8(kNoRoomArgument)});
    QVERIFY(child.waitForFinished(60000));
    const std::string printed = child.readAllStandardError().toStdString();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, printed.c_str());
    QCOMPARE(child.exitCode(), 0);
    const std::string report = "后台线程无法启动";
    QVERIFY2(printed.find(report) != std::string::npos, printed.c_str());
    QVERIFY(printed.find(report) != printed.rfind(report));  // once for each call
}

void RunThenOnPageTest::resultsArriveOnTheWindowThread() {
    CallPool pool(4);
    QObject page;
    std::thread::id callThread;
    QThread* deliveryThread = nullptr;
    std::vector<std::string> delivered;
    const bool started = RunThenOnPage(
        pool, &page,
        [&callThread] {
            callThread = std::this_thread::get_id();
            return std::string("answer");
        },
        [&](std::string answer) {
            deliveryThread = QThread::currentThread();
            delivered.push_back(std::move(answer));
        });
    QVERIFY(started);
    QVERIFY(delivered.empty());  // never inside the call that asked
    QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), std::size_t{1}, kPatienceMs);
    QCOMPARE(delivered.front(), std::string("answer"));
    QCOMPARE(deliveryThread, QCoreApplication::instance()->thread());
    QVERIFY(callThread != std::this_thread::get_id());
}

// Two threads, six calls that all wait: four queue, and every one is answered once the first
// ones are done.
void RunThenOnPageTest::moreCallsThanThreadsAllArrive() {
    CallPool pool(2);
    QObject page;
    Gate gate;
    std::vector<int> delivered;
    for (int i = 0; i < 6; ++i) {
        QVERIFY(RunThenOnPage(
            pool, &page,
            [&gate, i] {
                gate.Pass();
                return i;
            },
            [&delivered](int value) { delivered.push_back(value); }));
    }
    gate.Open();
    QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), std::size_t{6}, kPatienceMs);
    std::sort(delivered.begin(), delivered.end());
    QCOMPARE(delivered, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// One thread, so calls run in the order they were started: the live page's result comes last,
// and when it is there the results for the pages that were destroyed (one while its call ran,
// one before its call started) would have been delivered already.
void RunThenOnPageTest::aResultForADestroyedPageIsDropped() {
    CallPool pool(1);
    auto running = std::make_unique<QObject>();
    auto waiting = std::make_unique<QObject>();
    QObject alive;
    Gate gate;
    std::atomic<bool> callStarted = false;
    std::vector<std::string> delivered;
    const auto deliverTo = [&delivered](std::string page) {
        return [&delivered, page](int) { delivered.push_back(page); };
    };
    QVERIFY(RunThenOnPage(
        pool, running.get(),
        [&] {
            callStarted = true;
            gate.Pass();
            return 1;
        },
        deliverTo("running")));
    QVERIFY(RunThenOnPage(
        pool, waiting.get(), [] { return 2; }, deliverTo("waiting")));
    QVERIFY(RunThenOnPage(
        pool, &alive, [] { return 3; }, deliverTo("alive")));
    QTRY_VERIFY_WITH_TIMEOUT(callStarted, kPatienceMs);
    running.reset();
    waiting.reset();
    gate.Open();
    QTRY_VERIFY_WITH_TIMEOUT(!delivered.empty(), kPatienceMs);
    QCoreApplication::processEvents();
    QCOMPARE(delivered, std::vector<std::string>{"alive"});
}

// Each delivery opens a modal box and keeps it open until the pool thread, which lets go of
// each call 20 ms after it has returned, has let go of it, and a while longer: whatever that
// release reports reaches the watcher inside the nested loop. Every call is delivered exactly
// once, and nothing reads a result that is gone.
void RunThenOnPageTest::eachCallIsDeliveredOnceThoughItsDeliveryOpensAModalBox() {
    constexpr int kCalls = 200;
    CallPool pool(4);
    QObject page;
    std::atomic<int> released = 0;
    std::vector<int> deliveries(kCalls, 0);
    const ReleaseDelay delay(std::chrono::milliseconds(20));
    for (int i = 0; i < kCalls; ++i) {
        QVERIFY(RunThenOnPage(
            pool, &page, [i, counter = std::make_shared<ReleaseCounter>(released)] { return i; },
            [&](int value) {
                ++deliveries[value];
                RunModalLoop([&released, value] { return released.load() > value; }, 20);
            }));
        QTRY_COMPARE_WITH_TIMEOUT(released.load(), i + 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(deliveries[i], 1, kPatienceMs);
    }
    QTest::qWait(50);  // room for any late report of the last calls
    QCOMPARE(deliveries, std::vector<int>(kCalls, 1));
}

// A pool that goes drops the calls that have not started: their pages get nothing, while the
// call that was already running is still delivered.
void RunThenOnPageTest::aCallThePoolDropsDeliversNothing() {
    auto pool = std::make_unique<CallPool>(1);
    QObject page;
    Gate gate;
    std::atomic<bool> callStarted = false;
    std::vector<int> delivered;
    QVERIFY(RunThenOnPage(
        *pool, &page,
        [&] {
            callStarted = true;
            gate.Pass();
            return 1;
        },
        [&delivered](int value) { delivered.push_back(value); }));
    QVERIFY(RunThenOnPage(
        *pool, &page, [] { return 2; }, [&delivered](int value) { delivered.push_back(value); }));
    QTRY_VERIFY_WITH_TIMEOUT(callStarted, kPatienceMs);
    pool.reset();
    QTRY_VERIFY_WITH_TIMEOUT(page.children().size() == 1,
                             kPatienceMs);  // the dropped call's watcher is gone
    gate.Open();
    QTRY_COMPARE_WITH_TIMEOUT(delivered, std::vector<int>{1}, kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(page.children().isEmpty(), kPatienceMs);
}

// The child of aCallWithoutAThreadIsReported: limits its address space to what it uses now plus
// less than a thread stack, then starts a call directly and one for a page. Exit code 0 when
// both were refused and nothing was left behind.
int RunWithoutRoomForThreads() {
    const long used = VirtualMemoryBytes();
    const rlimit limit{static_cast<rlim_t>(used + (1 << 20)),
                       static_cast<rlim_t>(used + (1 << 20))};
    if (used < 0 || setrlimit(RLIMIT_AS, &limit) != 0) return 10;
    CallPool pool(4);
    std::atomic<bool> ran = false;
    const bool started = pool.Start([&ran] { ran = true; });
    QObject page;
    const bool pageStarted = RunThenOnPage(
        pool, &page, [&ran] { return ran = true; }, [](bool) {});
    const bool leftOver = !page.children().isEmpty();  // the watcher must be gone
    return started ? 11 : pageStarted ? 12 : ran ? 13 : leftOver ? 14 : 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == kNoRoomArgument) return RunWithoutRoomForThreads();
    QCoreApplication app(argc, argv);
    RunThenOnPageTest test;
    const int code = QTest::qExec(&test, argc, argv);
    // Pool threads may still wait for work; end without waiting, as the program does.
    std::fflush(nullptr);
    std::quick_exit(code);
}

#include "run_then_on_page_test.moc"
