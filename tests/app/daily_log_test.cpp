// The log kept on disk: one file a day with every line, identity numbers masked, only its owner
// may read it, and files older than fourteen days go when the log opens and when the day
// changes. The clock is the test's, so days pass at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/daily_log.h"
#include "file_checks.h"

namespace railgrab {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::chrono_literals;

using test_files::ModeOf;
using test_files::NamesIn;
using test_files::ReadAll;

class DailyLogTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("railgrab-log-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        folder_ = dir_ / "railgrab" / "logs";
    }
    void TearDown() override { fs::remove_all(dir_); }

    DailyLog::LocalClock Clock() {
        return [this] { return now_; };
    }
    void PutFile(const std::string& name) {
        fs::create_directories(folder_);
        std::ofstream(folder_ / name) << "older line\n";
    }

    fs::path dir_;
    fs::path folder_;
    local_seconds now_ = local_days(2026y / December / 15) + 23h + 59min + 58s;
};

TEST_F(DailyLogTest, EachLineGoesMaskedIntoTheFileOfItsDay) {
    const mode_t old = ::umask(0);  // whatever the umask, only the owner reads the lines
    DailyLog log(folder_.string(), Clock());
    log.Write("购票成功!日期：2026-12-18,车次：G1234,购票人：张三\r\n");
    log.Write("张三 中国居民身份证[1](110101199001011234)，李四 32010219851230456X\r\n");
    log.Write("no line break");
    now_ += 3s;  // past midnight
    log.Write("抢票开始！抢票线程：2  IP代理线程20\r\n");
    ::umask(old);

    EXPECT_EQ(ReadAll(folder_ / "railgrab-2026-12-15.log"),
              "23:59:58 购票成功!日期：2026-12-18,车次：G1234,购票人：张三\n"
              "23:59:58 张三 中国居民身份证[1](**************1234)，李四 **************456X\n"
              "23:59:58 no line break\n");
    EXPECT_EQ(ReadAll(folder_ / "railgrab-2026-12-16.log"),
              "00:00:01 抢票开始！抢票线程：2  IP代理线程20\n");
    EXPECT_EQ(ModeOf(folder_), 0700u);
    EXPECT_EQ(ModeOf(folder_ / "railgrab-2026-12-15.log"), 0600u);
    EXPECT_EQ(ModeOf(folder_ / "railgrab-2026-12-16.log"), 0600u);
}

TEST_F(DailyLogTest, ARunOfTheSameDayAppendsAndTightensLooseModes) {
    PutFile("railgrab-2026-12-15.log");
    fs::permissions(folder_, fs::perms(0755));
    fs::permissions(folder_ / "railgrab-2026-12-15.log", fs::perms(0644));
    DailyLog(folder_.string(), Clock()).Write("第二次运行\r\n");
    EXPECT_EQ(ReadAll(folder_ / "railgrab-2026-12-15.log"), "older line\n23:59:58 第二次运行\n");
    EXPECT_EQ(ModeOf(folder_), 0700u);
    EXPECT_EQ(ModeOf(folder_ / "railgrab-2026-12-15.log"), 0600u);
}

TEST_F(DailyLogTest, FilesOlderThanFourteenDaysGoAtTheStartAndAtTheDayChange) {
    for (const char* name : {"railgrab-2026-11-20.log", "railgrab-2026-11-30.log",
                             "railgrab-2026-12-01.log", "railgrab-2026-12-14.log",
                             "railgrab-2026-13-01.log", "railgrab-notes.log", "notes.txt"}) {
        PutFile(name);
    }
    DailyLog log(folder_.string(), Clock());
    // Fifteen days and more before the 15th go; the 1st is fourteen days old and stays, and so
    // does everything that is not a day's file.
    EXPECT_EQ(NamesIn(folder_),
              (std::set<std::string>{"railgrab-2026-12-01.log", "railgrab-2026-12-14.log",
                                     "railgrab-2026-12-15.log", "railgrab-2026-13-01.log",
                                     "railgrab-notes.log", "notes.txt"}));

    log.Write("前一天\r\n");
    now_ += 2s;  // the 16th: the 1st is fifteen days old now
    log.Write("后一天\r\n");
    EXPECT_EQ(NamesIn(folder_),
              (std::set<std::string>{"railgrab-2026-12-14.log", "railgrab-2026-12-15.log",
                                     "railgrab-2026-12-16.log", "railgrab-2026-13-01.log",
                                     "railgrab-notes.log", "notes.txt"}));
}

TEST_F(DailyLogTest, AFolderThatCannotBeMadeLosesTheLinesAndNothingElse) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "railgrab") << "a file where the folder should be";
    DailyLog log(folder_.string(), Clock());
    log.Write("丢失的一行\r\n");
    EXPECT_FALSE(fs::exists(folder_));
}

TEST(LogFolderPath, IsInTheUsersStateFolder) {
    ::setenv("XDG_STATE_HOME", "/state", 1);
    EXPECT_EQ(LogFolderPath(), "/state/railgrab/logs");
    ::unsetenv("XDG_STATE_HOME");
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(LogFolderPath(), "/home/someone/.local/state/railgrab/logs");
}

}  // namespace
}  // namespace railgrab
