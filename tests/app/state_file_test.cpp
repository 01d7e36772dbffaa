// The file that keeps the grab list between runs: what goes in comes back, only its owner may
// read it, a damaged file is moved aside whole, with a message, instead of being read or
// overwritten, and a file that cannot be read stays as it is.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/format1_task.h"
#include "app/state_file.h"
#include "file_checks.h"
#include "route_task.h"
#include "ui/task_cells.h"

namespace railgrab {
namespace {

namespace fs = std::filesystem;

// A format 1 file as the program wrote it before tasks were kept as values.
constexpr const char* kFormat1File = STATE_FORMAT1_FILE;

SavedWindowState FullState() {
    SavedWindowState state;
    // The seat wishes are kept as they are, with a seat position or a berth.
    const TripTask first = railgrab::testing::RouteTask(
        "G1", "2030-01-02",
        {"张三", "1", "成人", "1", "中国居民身份证", "110101199001011234", TicketType::kAdult},
        {{"O", "1A"}, {"M"}});
    TripTask second;
    second.from = {"南京南", "NKH"};
    second.to = {"杭州东", "HGH"};
    second.travelDates = {"2030-01-03"};
    second.trainCodes = {"D5"};
    second.passengers = {
        {"李四", "3", "学生", "1", "中国居民身份证", "110101200001011234", TicketType::kStudent}};
    second.seats = {{"3", "", Berth::kLower}};
    second.purpose = TicketPurpose::kStudent;
    second.priority = PriorityRule::kSeatClassFirst;
    // A whole trip: three trains and dates in the user's order, a family of three (one name
    // outside the Basic Multilingual Plane), each with a ticket type of their own.
    TripTask trip = railgrab::testing::RouteTask(
        "G5", "2030-01-04",
        {"王建国", "1", "成人", "1", "中国居民身份证", "110105198503122316", TicketType::kAdult},
        {{"O", "1F"}, {"3", "", Berth::kUpper}, {"M"}});
    trip.trainCodes = {"G5", "G1", "G7"};
    trip.travelDates = {"2030-01-04", "2030-01-06", "2030-01-05"};
    trip.passengers.push_back(
        {"𠮷田", "1", "成人", "1", "中国居民身份证", "110105198706152327", TicketType::kAdult});
    trip.passengers.push_back(
        {"王小明", "2", "儿童", "1", "中国居民身份证", "110105201506152314", TicketType::kChild});
    trip.priority = PriorityRule::kSeatClassFirst;
    state.grabList.tasks = {first, second, trip};
    state.grabList.proxyOn = true;
    state.grabList.proxyCount = "5";
    state.lastQuery = SavedQuery{"北京南|VNP", "上海虹桥|AOH", "2030-01-02", true};
    return state;
}

void ExpectSame(const SavedWindowState& a, const SavedWindowState& b) {
    EXPECT_EQ(a.grabList.tasks, b.grabList.tasks);
    EXPECT_EQ(a.grabList.proxyOn, b.grabList.proxyOn);
    EXPECT_EQ(a.grabList.proxyCount, b.grabList.proxyCount);
    ASSERT_EQ(a.lastQuery.has_value(), b.lastQuery.has_value());
    if (a.lastQuery) {
        EXPECT_EQ(a.lastQuery->fromStation, b.lastQuery->fromStation);
        EXPECT_EQ(a.lastQuery->toStation, b.lastQuery->toStation);
        EXPECT_EQ(a.lastQuery->travelDate, b.lastQuery->travelDate);
        EXPECT_EQ(a.lastQuery->student, b.lastQuery->student);
    }
}

std::string Valid() {
    return StateToJson(FullState());
}

using test_files::ModeOf;
using test_files::NamesIn;
using test_files::ReadAll;

// Sets the process's umask for one test, and puts the old one back.
class Umask {
  public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

  private:
    mode_t old_;
};

class StateFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("railgrab-state-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(StateFile, WhatIsSavedComesBackAndTheFolderIsMade) {
    const std::string path = (dir_ / "railgrab" / "state.json").string();
    ASSERT_TRUE(SaveStateFile(path, FullState()));
    const LoadedState loaded = LoadStateFile(path);
    EXPECT_EQ(loaded.message, "");
    ExpectSame(loaded.state, FullState());

    SavedWindowState noQuery = FullState();
    noQuery.lastQuery.reset();
    noQuery.grabList.tasks.clear();
    ASSERT_TRUE(SaveStateFile(path, noQuery));
    ExpectSame(LoadStateFile(path).state, noQuery);
    EXPECT_EQ(NamesIn(dir_ / "railgrab"), std::set<std::string>{"state.json"});
}

// A file the program wrote in format 1 (each task as its row's cells) comes back as the same
// tasks: the grab list shows the cells it showed, the engine gets the values the cells stood
// for, and the next save writes format 2.
TEST_F(StateFile, AFormat1FileIsReadAndConverted) {
    const std::string path = (dir_ / "state.json").string();
    fs::create_directories(dir_);
    fs::copy_file(kFormat1File, path);
    const LoadedState loaded = LoadStateFile(path);
    EXPECT_EQ(loaded.message, "");
    ASSERT_EQ(loaded.state.grabList.tasks.size(), 3u);
    EXPECT_TRUE(loaded.state.grabList.proxyOn);
    EXPECT_EQ(loaded.state.grabList.proxyCount, "5");
    ASSERT_TRUE(loaded.state.lastQuery.has_value());
    EXPECT_EQ(loaded.state.lastQuery->fromStation, "北京南|VNP");
    EXPECT_TRUE(loaded.state.lastQuery->student);

    // The list's cells as the program showed this file's rows.
    const std::vector<QStringList> shown = {
        {"G1", "北京南|VNP", "上海虹桥|AOH", "2030-01-02", "张三(成人[1])", "成人票(1)",
         "中国居民身份证[1](110101199001011234)", "二等座(1F靠窗)、一等座(1F靠窗)"},
        {"D5", "南京南|NKH", "杭州东|HGH", "2030-01-03", "李四(学生[3])", "学生票(3)",
         "中国居民身份证[1](110101200001011234)", "硬卧(下铺)、软卧、无座"},
        {"K9", "北京|BJP", "上海|SHH", "2020-01-01", "王五(成人[1])", "成人票(1)",
         "护照[B](E12345678)", "商务座(1B，不可选)、硬座"}};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(TaskCells(loaded.state.grabList.tasks[i]), shown[i]) << i;
    }

    const TripTask& student = loaded.state.grabList.tasks[1];
    ASSERT_EQ(student.passengers.size(), 1u);
    const TripPassenger& passenger = student.passengers[0];
    EXPECT_EQ(passenger.name, "李四");
    EXPECT_EQ(passenger.typeCode, "3");
    EXPECT_EQ(passenger.idTypeCode, "1");
    EXPECT_EQ(passenger.idNo, "110101200001011234");
    EXPECT_EQ(passenger.ticketType, TicketType::kStudent);
    EXPECT_EQ(student.purpose, TicketPurpose::kStudent);
    EXPECT_EQ(student.from, (TripStation{"南京南", "NKH"}));
    // 无座 is kept for the list; the engine never orders it.
    EXPECT_EQ(
        student.seats,
        (std::vector<SeatWish>{{"3", "", Berth::kLower}, {"4"}, {std::string(kNoSeatClassCode)}}));
    EXPECT_EQ(loaded.state.grabList.tasks[0].seats,
              (std::vector<SeatWish>{{"O", "1F"}, {"M", "1F"}}));
    EXPECT_EQ(loaded.state.grabList.tasks[0].purpose, TicketPurpose::kAdult);
    EXPECT_EQ(loaded.state.grabList.tasks[2].passengers.at(0).idTypeCode, "B");

    ASSERT_TRUE(SaveStateFile(path, loaded.state));
    EXPECT_NE(ReadAll(path).find("\"format\": 2"), std::string::npos);
    ExpectSame(LoadStateFile(path).state, loaded.state);
}

// The seat order of a format 1 row, entry by entry: the ticking order is kept, classes the
// window does not offer are left out, and a choice travels with its class.
TEST(Format1SeatOrder, KeepsTheTickingOrderAndDropsUnknownClasses) {
    const std::pair<const char*, std::vector<SeatWish>> cases[] = {
        {"", {}},
        {"一等座| ,硬卧| ,", {{"M"}, {"3"}}},
        {"二等座| ,一等座| ,", {{"O"}, {"M"}}},
        {"无座| ,硬座| ,", {{std::string(kNoSeatClassCode)}, {"1"}}},
        {"商务座| ,高级动卧| ,动卧| ,高级软卧| ,软卧| ,软座| ,",
         {{"9"}, {"A"}, {"5"}, {"6"}, {"4"}, {"2"}}},
        {"硬卧|上铺,", {{"3", "", Berth::kUpper}}},
        {"二等座|靠窗,", {{"O", "靠窗"}}},  // a choice from elsewhere, shown and never sent
        {",,二等座| ,", {{"O"}}},           // empty entries are skipped
        {"二等座 | ,", {}},                 // names match exactly
    };
    for (const auto& [order, seats] : cases) {
        const std::vector<std::string> cells = {"G1",         "北京南|VNP", "上海虹桥|AOH",
                                                "2030-01-02", "N(T[1])",    "成人票(1)",
                                                "D[1](X1)",   order};
        EXPECT_EQ(TaskFromFormat1Cells(cells).seats, seats) << order;
    }
}

TEST_F(StateFile, OnlyItsOwnerMayReadItWhateverTheUmask) {
    const Umask open(0);
    const fs::path folder = dir_ / "config" / "railgrab";
    ASSERT_TRUE(SaveStateFile((folder / "state.json").string(), FullState()));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder / "state.json"), 0600u);
    // The folders made on the way are the user's too.
    EXPECT_EQ(ModeOf(dir_ / "config"), 0700u);
}

TEST_F(StateFile, LooserModesFoundAreTightenedByReadingAndBySaving) {
    const Umask open(0);
    const fs::path folder = dir_ / "railgrab";
    const std::string path = (folder / "state.json").string();
    fs::create_directories(folder);
    std::ofstream(path, std::ios::binary) << Valid();
    fs::permissions(folder, fs::perms(0755));
    fs::permissions(path, fs::perms(0644));
    ExpectSame(LoadStateFile(path).state, FullState());
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(path), 0600u);

    fs::permissions(folder, fs::perms(0775));
    ASSERT_TRUE(SaveStateFile(path, FullState()));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(path), 0600u);
}

TEST_F(StateFile, ASaveWritesThroughATemporaryFileOfItsOwn) {
    // A file of the same folder with a name an earlier program might have used stays as it
    // is, and the save leaves nothing of its own behind.
    const fs::path folder = dir_ / "railgrab";
    const std::string path = (folder / "state.json").string();
    fs::create_directories(folder);
    std::ofstream(path + ".new", std::ios::binary) << "not ours";
    ASSERT_TRUE(SaveStateFile(path, FullState()));
    EXPECT_EQ(ReadAll(path + ".new"), "not ours");
    EXPECT_EQ(NamesIn(folder), (std::set<std::string>{"state.json", "state.json.new"}));
    ExpectSame(LoadStateFile(path).state, FullState());
}

TEST_F(StateFile, NoFileIsAnEmptyListWithoutMessage) {
    const std::string path = (dir_ / "state.json").string();
    const LoadedState loaded = LoadStateFile(path);
    EXPECT_EQ(loaded.message, "");
    EXPECT_TRUE(loaded.state.grabList.tasks.empty());
    EXPECT_EQ(loaded.state.grabList.proxyCount, "20");
    EXPECT_FALSE(loaded.state.lastQuery.has_value());
    EXPECT_FALSE(fs::exists(dir_));
}

TEST_F(StateFile, TheFileIsWhereXdgConfigHomeSays) {
    setenv("XDG_CONFIG_HOME", "/somewhere", 1);
    EXPECT_EQ(StateFilePath(), "/somewhere/railgrab/state.json");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(StateFilePath(), "/home/u/.config/railgrab/state.json");
}

struct DamageCase {
    const char* name;
    std::string text;
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

class DamagedStateFile : public StateFile, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStateFile, IsMovedAsideWholeWithAMessage) {
    fs::create_directories(dir_);
    const std::string path = (dir_ / "state.json").string();
    std::ofstream(path, std::ios::binary) << GetParam().text;

    const LoadedState loaded = LoadStateFile(path);
    EXPECT_TRUE(loaded.state.grabList.tasks.empty());
    EXPECT_FALSE(loaded.state.lastQuery.has_value());
    EXPECT_NE(loaded.message.find("已损坏"), std::string::npos) << loaded.message;
    EXPECT_NE(loaded.message.find(path + ".damaged"), std::string::npos) << loaded.message;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(ReadAll(path + ".damaged"), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedStateFile,
    ::testing::Values(
        DamageCase{"NotJson", "tasks: G1\n"}, DamageCase{"Empty", ""},
        DamageCase{"CutShort", Valid().substr(0, Valid().size() / 2)},
        DamageCase{"TopLevelArray", "[]"},
        DamageCase{"OtherFormat", Replaced(Valid(), "\"format\": 2", "\"format\": 3")},
        DamageCase{"TaskOfSevenColumns",
                   Replaced(ReadAll(kFormat1File), ",\n      \"硬卧|下铺,软卧| ,无座| ,\"", "")},
        DamageCase{"UnknownBerth", Replaced(Valid(), "\"lower\"", "\"下铺\"")},
        DamageCase{"PassengerWithoutIdNo",
                   Replaced(Valid(), "\"idNo\": \"110101199001011234\",", "")},
        DamageCase{"NumberInATask", Replaced(Valid(), "\"G1\"", "1")},
        DamageCase{"ProxyCountANumber", Replaced(Valid(), "\"count\": \"5\"", "\"count\": 5")},
        DamageCase{"QueryWithoutDate", Replaced(Valid(), "\"date\": \"2030-01-02\",", "")},
        DamageCase{"NoTasks", Replaced(Valid(), "\"tasks\"", "\"jobs\"")}),
    [](const auto& info) { return std::string(info.param.name); });

// Something at the file's path that this program cannot read. Each way fails for root too,
// since the tests may run as root, which reads a file whatever its mode.
struct UnreadableCase {
    const char* name;
    const char* reason;  // what the message says about it
    // Puts the unreadable thing in place and returns the path to load.
    std::function<fs::path(const fs::path& dir)> make;
    bool needsAnOrdinaryUser = false;
};

void PrintTo(const UnreadableCase& unreadable, std::ostream* out) {
    *out << unreadable.name;
}

// What the path is, as far as a test can see without reading it: the kind of entry, where a
// link leads, and what a folder holds.
std::string Describe(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error) return "nothing (" + error.message() + ")";
    if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path).string();
    if (fs::is_directory(status)) {
        std::string names = "folder of";
        for (const std::string& name : NamesIn(path)) names += " " + name;
        return names;
    }
    return "file of " + ReadAll(path);
}

class UnreadableStateFile : public StateFile,
                            public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableStateFile, StaysWhereItIsAndIsNotToBeWrittenOver) {
    if (GetParam().needsAnOrdinaryUser && ::geteuid() == 0) {
        GTEST_SKIP() << "root reads a file whatever its mode";
    }
    fs::create_directories(dir_);
    const fs::path path = GetParam().make(dir_);
    const std::string before = Describe(path);

    const LoadedState loaded = LoadStateFile(path.string());
    EXPECT_FALSE(loaded.mayWrite);
    EXPECT_TRUE(loaded.state.grabList.tasks.empty());
    EXPECT_NE(loaded.message.find("无法读取"), std::string::npos) << loaded.message;
    EXPECT_EQ(loaded.message.find("已损坏"), std::string::npos) << loaded.message;
    EXPECT_NE(loaded.message.find(path.string()), std::string::npos) << loaded.message;
    EXPECT_NE(loaded.message.find(GetParam().reason), std::string::npos) << loaded.message;
    EXPECT_EQ(Describe(path), before);
    EXPECT_FALSE(fs::exists(path.string() + ".damaged"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableStateFile,
    ::testing::Values(UnreadableCase{"AFolderInItsPlace", "它是一个文件夹",
                                     [](const fs::path& dir) {
                                         fs::create_directories(dir / "state.json");
                                         std::ofstream(dir / "state.json" / "notes.txt") << "kept";
                                         return dir / "state.json";
                                     }},
                      UnreadableCase{"ALinkToAFolder", "它是一个文件夹",
                                     [](const fs::path& dir) {
                                         fs::create_directories(dir / "elsewhere");
                                         fs::create_symlink(dir / "elsewhere", dir / "state.json");
                                         return dir / "state.json";
                                     }},
                      UnreadableCase{"ALinkThatLeadsNowhere", "指向不存在位置的链接",
                                     [](const fs::path& dir) {
                                         // A file kept on a drive that is not mounted now.
                                         fs::create_symlink(dir / "drive" / "state.json",
                                                            dir / "state.json");
                                         return dir / "state.json";
                                     }},
                      UnreadableCase{"AnInputOutputError", "输入输出错误",
                                     [](const fs::path& dir) {
                                         // Reading this process's memory from address 0 fails with
                                         // EIO.
                                         fs::create_symlink("/proc/self/mem", dir / "state.json");
                                         return dir / "state.json";
                                     }},
                      UnreadableCase{"AFileInPlaceOfItsFolder", "不是文件夹",
                                     [](const fs::path& dir) {
                                         std::ofstream(dir / "railgrab") << "kept";
                                         return dir / "railgrab" / "state.json";
                                     }},
                      UnreadableCase{"NoReadPermission", "没有读取权限",
                                     [](const fs::path& dir) {
                                         std::ofstream(dir / "state.json") << Valid();
                                         fs::permissions(dir / "state.json", fs::perms::none);
                                         return dir / "state.json";
                                     },
                                     true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace railgrab
