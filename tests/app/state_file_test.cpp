// The file that keeps the grab list between runs: what goes in comes back, and a damaged file
// is moved aside whole, with a message, instead of being read or overwritten.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/state_file.h"

namespace railgrab {
namespace {

namespace fs = std::filesystem;

SavedWindowState FullState() {
    SavedWindowState state;
    // The seat order is kept as it is, with a seat choice after a class's "|".
    state.grabList.tasks = {
        {"G1", "北京南|VNP", "上海虹桥|AOH", "2030-01-02", "张三(成人[1])", "成人票(1)",
         "中国居民身份证[1](110101199001011234)", "二等座|1A,一等座| ,"},
        {"D5", "南京南|NKH", "杭州东|HGH", "2030-01-03", "李四(学生[3])", "学生票(3)",
         "中国居民身份证[1](110101200001011234)", "硬卧|下铺,"}};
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

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StateFile : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("railgrab-state-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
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
    EXPECT_FALSE(fs::exists(path + ".new"));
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

std::string Valid() {
    return StateToJson(FullState());
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

class DamagedStateFile : public StateFile, public testing::WithParamInterface<DamageCase> {};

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
    testing::Values(
        DamageCase{"NotJson", "tasks: G1\n"}, DamageCase{"Empty", ""},
        DamageCase{"CutShort", Valid().substr(0, Valid().size() / 2)},
        DamageCase{"TopLevelArray", "[]"},
        DamageCase{"OtherFormat", Replaced(Valid(), "\"format\": 1", "\"format\": 2")},
        DamageCase{"TaskOfSevenColumns", Replaced(Valid(), ",\n      \"硬卧|下铺,\"", "")},
        DamageCase{"NumberInATask", Replaced(Valid(), "\"G1\"", "1")},
        DamageCase{"ProxyCountANumber", Replaced(Valid(), "\"count\": \"5\"", "\"count\": 5")},
        DamageCase{"QueryWithoutDate", Replaced(Valid(), "\"date\": \"2030-01-02\",", "")},
        DamageCase{"NoTasks", Replaced(Valid(), "\"tasks\"", "\"jobs\"")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace railgrab
