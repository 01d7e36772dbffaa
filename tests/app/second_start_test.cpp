// A second railgrab with the same config folder brings the running one's window to the front
// and ends with status 0, without touching the kept state; a lock left by a program that
// crashed does not keep the next start from running. Every program here is the real railgrab
// as a process of its own, on the offscreen platform, with a config folder of the test's own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/state_file.h"
#include "child_process.h"
#include "route_task.h"
#include "sim_fixture.h"

namespace railgrab::testing {
namespace {

using namespace std::chrono_literals;

// What the second start prints once the first has raised its window.
constexpr char kRaised[] = "railgrab 已在运行，已把它的窗口提到前面。";

// Everything a write, a rename over the file or a change of its mode would change.
struct FileStamp {
    std::string content;
    ino_t inode = 0;
    mode_t mode = 0;
    long changedSeconds = 0;
    long changedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {ReadWholeFile(path), info.st_ino, info.st_mode, info.st_ctim.tv_sec,
            info.st_ctim.tv_nsec};
}

void PrintTo(const FileStamp& stamp, std::ostream* out) {
    *out << "inode " << stamp.inode << ", mode " << std::oct << stamp.mode << std::dec
         << ", changed " << stamp.changedSeconds << "." << stamp.changedNanoseconds << ", "
         << stamp.content.size() << " bytes";
}

// Waits for `done` to hold, generously: a loaded machine starts a program slowly.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return done();
}

class SecondStart : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("XDG_CONFIG_HOME", (dir_.Path() + "/config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (dir_.Path() + "/state").c_str(), 1);  // their log files
        // The programs' sockets go with the test's folder.
        const std::string runtime = dir_.Path() + "/runtime";
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }

    std::unique_ptr<ChildProcess> Start(const std::string& name) {
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{
                RAILGRAB_PROGRAM, "--service-base", service_.Sim().ServiceBase(), "--proxy-source",
                service_.Sim().ProviderBase(), "--ca-file", service_.Sim().CaFile()},
            OutputOf(name));
    }

    // Starts a program beside the running one and waits for it to end by itself.
    std::tuple<ChildEnd, std::string> StartAnother(const std::string& name) {
        ChildEnd end;
        {
            const std::unique_ptr<ChildProcess> program = Start(name);
            end = program->Wait(120s, SIGKILL);
        }
        return {end, ReadWholeFile(OutputOf(name))};
    }

    std::string OutputOf(const std::string& name) const {
        return dir_.Path() + "/" + name + ".txt";
    }

    // The process id in the folder's lock file, empty while there is none.
    std::string LockOwner() const {
        std::ifstream lock(StateFolderPath() + "/instance.lock");
        std::string pid;
        std::getline(lock, pid);
        return pid;
    }

    // Waits for a program to hold the lock, other than the one with the process id `old`.
    bool WaitForLockOwnerOtherThan(const std::string& old) const {
        return WaitFor([this, &old] {
            const std::string owner = LockOwner();
            return !owner.empty() && owner != old;
        });
    }

    SimService service_;
    TempDir dir_;
};

TEST_F(SecondStart, RaisesTheRunningWindowAndEndsWithoutTouchingTheStateFile) {
    SavedWindowState kept;
    kept.grabList.tasks = {RouteTask(
        "G1", "2030-01-02",
        {"张三", "1", "成人", "1", "中国居民身份证", "110101199001011234", TicketType::kAdult},
        {{"O", "1A"}})};
    ASSERT_TRUE(SaveStateFile(StateFilePath(), kept));
    // A mode that reading the file tightens: the first program has read the file once its mode
    // is 0600, and a second start that read it would leave that mark as well.
    ASSERT_EQ(::chmod(StateFilePath().c_str(), 0644), 0);
    const std::unique_ptr<ChildProcess> first = Start("first");
    ASSERT_TRUE(WaitFor([] { return (StampOf(StateFilePath()).mode & 0777) == 0600; }))
        << ReadWholeFile(OutputOf("first"));
    ASSERT_EQ(::chmod(StateFilePath().c_str(), 0644), 0);
    const FileStamp before = StampOf(StateFilePath());

    const auto [secondEnd, printed] = StartAnother("second");
    EXPECT_TRUE(secondEnd.EndedNormally()) << secondEnd.Describe() << "\n" << printed;
    EXPECT_NE(printed.find(kRaised), std::string::npos) << printed;
    EXPECT_EQ(StampOf(StateFilePath()), before);

    // The first program runs on, with its window.
    const ChildEnd firstEnd = first->Wait(1s, SIGTERM);
    EXPECT_TRUE(firstEnd.stillRunning) << firstEnd.Describe() << "\n"
                                       << ReadWholeFile(OutputOf("first"));
}

TEST_F(SecondStart, ALockLeftByACrashedProgramDoesNotStopTheNextStart) {
    std::string crashedPid;
    {
        const std::unique_ptr<ChildProcess> crashed = Start("crashed");
        ASSERT_TRUE(WaitForLockOwnerOtherThan(""));
        crashedPid = LockOwner();
        // Once it has answered a later start, its socket is in place too.
        const auto [end, printed] = StartAnother("before the crash");
        ASSERT_TRUE(end.EndedNormally()) << end.Describe() << "\n" << printed;
        ASSERT_EQ(crashed->Wait(0ms, SIGKILL).signal, SIGKILL);
    }
    ASSERT_EQ(LockOwner(), crashedPid) << "the crash left no lock behind";

    const std::unique_ptr<ChildProcess> next = Start("next");
    ASSERT_TRUE(WaitForLockOwnerOtherThan(crashedPid)) << ReadWholeFile(OutputOf("next"));
    // The next program holds the folder and answers on its socket, which the crashed one had
    // left in the way.
    const auto [laterEnd, printed] = StartAnother("later");
    EXPECT_TRUE(laterEnd.EndedNormally()) << laterEnd.Describe() << "\n" << printed;
    EXPECT_NE(printed.find(kRaised), std::string::npos) << printed;

    const ChildEnd nextEnd = next->Wait(1s, SIGTERM);
    EXPECT_TRUE(nextEnd.stillRunning) << nextEnd.Describe() << "\n"
                                      << ReadWholeFile(OutputOf("next"));
}

}  // namespace
}  // namespace railgrab::testing
