/*
 * Pins the station table built into the client, and the search over it, to exact values. The table
 * tests read the decoded records and call the GBK converter directly. The search tests go through
 * one shared client and compare "name|telecode" texts, so a change in the table's content or order
 * shows up in both groups.
 */
#include <gtest/gtest.h>

#include "service/service_client.h"
#include "service/station_table.h"

namespace railgrab {
namespace {

const ServiceClient& Client() {
    // Built on the first call and then shared by the tests, so the table is not set up again for
    // each search.
    static const ServiceClient client(ServiceSettings{});
    return client;
}

std::vector<std::string> Search(const std::string& typed, bool pinyinMode) {
    std::vector<std::string> matches;
    Client().SearchStations(typed, pinyinMode, matches);
    return matches;
}

TEST(StationTable, ShippedBytesDecodeToAllLines) {
    EXPECT_EQ(88343u, StationTableBytes().size());
    const std::vector<StationRecord>& s = Client().Stations;
    // Must stop the test on a mismatch, since the fixed positions below reach up to 2750.
    ASSERT_EQ(2751u, s.size());
    const auto line = [](const StationRecord& r) {
        return r.Abbreviation + "|" + r.Name + "|" + r.Telecode + "|" + r.Pinyin + "|" +
               r.ShortPinyin + "|" + std::to_string(r.Index);
    };
    EXPECT_EQ("bjb|北京北|VAP|beijingbei|bjb|0", line(s[0]));
    EXPECT_EQ("bji|北京|BJP|beijing|bj|2", line(s[2]));
    EXPECT_EQ("shq|上海虹桥|AOH|shanghaihongqiao|shhq|13", line(s[13]));
    EXPECT_EQ("xgl|香港西九龙|XJA|hkwestkowloon|xgxjl|19", line(s[19]));
    EXPECT_EQ("zzd|卓资东|ZDC|zhuozidong|zzd|2748", line(s[2748]));
    EXPECT_EQ("zzn|株洲南|KVQ|zhuzhounan|zzn|2750", line(s[2750]));
    // Index has to equal the record's position.
    for (std::size_t i = 0; i < s.size(); ++i) ASSERT_EQ(static_cast<int>(i), s[i].Index);
}

TEST(StationTable, GbkThatIsNotValidBecomesQuestionMarks) {
    EXPECT_EQ("北京", GbkToUtf8("\xB1\xB1\xBE\xA9"));
    EXPECT_EQ("a?", GbkToUtf8("a\xB1"));                    // cut off after a lead byte
    // Only the FF byte is replaced; decoding resumes right after it, so BE A9 still pairs up as 京.
    EXPECT_EQ("北?京", GbkToUtf8("\xB1\xB1\xFF\xBE\xA9"));  // a byte that starts nothing
    EXPECT_EQ("", GbkToUtf8(""));
}

struct SearchCase {
    std::string typed;
    bool pinyinMode;
    std::size_t count;
    // When left empty, only the count is checked.
    std::vector<std::string> first;  // the first results, in order
};

TEST(SearchStations, CountsAndOrder) {
    const std::vector<std::string> beijing = {"北京北|VAP", "北京东|BOP", "北京|BJP", "北京南|VNP",
                                              "北京西|BXP"};
    // Pinyin mode finds 上海虹桥 by its abbreviation "shq" but not by its short pinyin "shhq". One
    // letter or capitals find nothing there, while empty text outside pinyin mode lists the whole
    // table.
    const std::vector<SearchCase> cases = {
        {"b", true, 0, {}},
        {"bj", true, 17, beijing},
        {"sh", true, 169, {}},
        {"hk", true, 9, {"香港西九龙|XJA"}},
        {"beijing",
         true,
         6,
         {"北京北|VAP", "北京东|BOP", "北京|BJP", "北京南|VNP", "北京西|BXP", "北井子|BRT"}},
        {"shq", true, 1, {"上海虹桥|AOH"}},
        {"shhq", true, 0, {}},
        {"北京", false, 5, beijing},
        {"广州", false, 5, {"广州南|IZQ", "广州东|GGQ", "广州|GZQ", "广州西|GXQ", "广州北|GBQ"}},
        {"", false, 2751, {"北京北|VAP"}},
        {"北京|", false, 0, {}},
        {"BJ", true, 0, {}},
    };
    for (const SearchCase& c : cases) {
        const std::vector<std::string> got = Search(c.typed, c.pinyinMode);
        EXPECT_EQ(c.count, got.size()) << c.typed;
        // Guards the iterator arithmetic below, which would run past the end of a shorter result.
        ASSERT_GE(got.size(), c.first.size()) << c.typed;
        EXPECT_EQ(c.first, std::vector<std::string>(got.begin(), got.begin() + c.first.size()))
            << c.typed;
    }
}

TEST(SearchStations, AppendsWithoutClearing) {
    std::vector<std::string> matches{"x"};
    Client().SearchStations("北京", false, matches);
    Client().SearchStations("北京", false, matches);
    // 1 entry already there + 5 + 5: repeated matches are kept.
    EXPECT_EQ(11u, matches.size());
}

}  // namespace
}  // namespace railgrab
