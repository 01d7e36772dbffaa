// Cookie merging, text helpers, pattern matcher, date formatting.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "transport/cookies.h"
#include "transport/date_time.h"
#include "transport/pattern_matcher.h"
#include "transport/shared_cookies.h"
#include "transport/text.h"
#include "transport/web_request.h"

using namespace railgrab;

namespace {

// ---------------------------------------------------------------- MergeCookies

struct MergeCase {
    // `before` is the old cookie text, `list` the new cookies merged into it, and `after` the
    // expected text.
    std::string before, list, after;
};

// Runs the one test body below once per MergeCase, so a new rule needs just a new row.
class MergeCookiesTable : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeCookiesTable, MergesAsSpecified) {
    const MergeCase& c = GetParam();
    std::string cookies = c.before;
    // MergeCookies rewrites its first argument and also returns the text; the two must agree, so
    // both are compared.
    const std::string returned = MergeCookies(cookies, c.list);
    EXPECT_EQ(cookies, c.after) << "before [" << c.before << "] list [" << c.list << "]";
    EXPECT_EQ(returned, c.after);
}

// Rows read as before, list, after. New items come first in their own order, followed by the old
// items whose names the list does not mention: "b=3" into "a=1; b=2" gives "b=3; a=1". Old items
// that share a name shrink to the first one. New items shrink only when they are identical, so
// "b=5; b=5" leaves one item while "b=5; b=6" leaves both.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeCookiesTable,
    ::testing::Values(
        // The documented examples of merging.
        MergeCase{"", "a=1; b=2", "a=1; b=2"}, MergeCase{"a=1; b=2", "b=3", "b=3; a=1"},
        MergeCase{"a=1; b=2", "c=9", "c=9; a=1; b=2"}, MergeCase{"a=1; b=2", "a=deleted", "b=2"},
        MergeCase{"a=1;b = 2", "", "a=1; b=2"}, MergeCase{"a=1", "b=5; b=6", "b=5; b=6; a=1"},
        MergeCase{"a=1", "b=5; b=5", "b=5; a=1"},
        // Edge cases.
        MergeCase{"", "", ""},                                // both empty
        MergeCase{"a=1;  a=1 ;b=deleted", "", "a=1"},         // empty list normalises
        MergeCase{"v=x y", "", "v=xy"},                       // spaces inside values go
        MergeCase{"v=x\xE3\x80\x80y", "", "v=xy"},            // full-width space too
        MergeCase{"a=1; b=2; c=3", "b=9", "b=9; a=1; c=3"},   // replaced item goes first
        MergeCase{"SID=1", "sid=2", "sid=2; SID=1"},          // letter case matters
        MergeCase{"a=undeleted", "", "a=undeleted"},          // only "=deleted" deletes
        MergeCase{"a=1", "b=deleted", "a=1"},                 // deleted new item goes
        MergeCase{"flag; a=1", "", "flag; a=1"},              // item without "="
        MergeCase{"flag; a=1", "flag", "flag; a=1"},          // its own name
        MergeCase{"a=1; a=2", "", "a=1"},                     // first old item of a name
        MergeCase{"a=1;", "", "a=1"},                         // ";" at the end
        MergeCase{"a=1; b=2", "a=deleted; a=3", "a=3; b=2"},  // new deleted, new kept
        MergeCase{"x=1", "a=1;;b=2", "a=1; ; b=2; x=1"},      // empty item between ";"
        MergeCase{"a=b=c", "a=d", "a=d"},                     // name before the first "="
        // A full-width space that forms once another is removed goes too (invalid UTF-8).
        MergeCase{"a=\xE3\xE3\x80\x80\x80\x80", "", "a="},
        MergeCase{"a=\xE3\x80 \x80", "", "a="}));  // name before the first "="

TEST(CookieName, TextBeforeFirstEqualsTrimmed) {
    EXPECT_EQ(CookieName("a=1"), "a");
    EXPECT_EQ(CookieName(" a =1"), "a");
    EXPECT_EQ(CookieName("a=b=c"), "a");
    EXPECT_EQ(CookieName("flag"), "flag");
    // An item that starts with "=" has an empty name, which is a valid result and not an error.
    EXPECT_EQ(CookieName("=x"), "");
    EXPECT_EQ(CookieName(""), "");
}

TEST(SharedCookies, ReadReplaceMerge) {
    SharedCookies c("a=1");
    EXPECT_EQ(c.Read(), "a=1");
    EXPECT_EQ(c.Merge("b=2"), "b=2; a=1");
    EXPECT_EQ(c.Read(), "b=2; a=1");
    // Replace stores the text exactly as given, spaces included. Normalising waits for the next
    // merge, even one with an empty list, which turns "z = 9" into "z=9".
    c.Replace("z = 9");
    EXPECT_EQ(c.Read(), "z = 9");
    EXPECT_EQ(c.Merge(""), "z=9");
}

// Merging nothing, as after most answers, gives what MergeCookies gives, also where one such
// merge changes the text again: an answer that sets one name twice leaves both items, and the
// next merge keeps the first.
TEST(SharedCookies, EveryMergeGivesWhatMergeCookiesGives) {
    // A null list means Replace with the second text; any other list, the empty one included, is
    // merged and the second text is ignored. After "b=5; b=6" is merged into "a=1" the text is
    // "b=5; b=6; a=1"; the next empty merge shortens it to "b=5; a=1", and the one after that
    // changes nothing.
    const std::vector<std::pair<const char*, std::string>> steps = {
        {nullptr, "a=1"}, {"", ""}, {"", ""},
        {"b=5; b=6", ""}, {"", ""}, {"", ""},
        {nullptr, "x=1"}, {"", ""}, {nullptr, "y = 2;;"},
        {"", ""},         {"", ""}, {"=1;;=2", ""},
        {"", ""},         {"", ""}};
    SharedCookies shared;
    // The reference text, advanced by plain MergeCookies calls in step with the shared object.
    std::string plain;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& [list, replacement] = steps[i];
        // Compares the pointer, not the characters, so "" still counts as a merge.
        if (list == nullptr) {
            shared.Replace(replacement);
            plain = replacement;
            continue;
        }
        // This also updates `plain` in place, so each step starts from the result of the one
        // before, as it does in `shared`.
        const std::string expected = MergeCookies(plain, list);
        EXPECT_EQ(shared.Merge(list), expected) << "step " << i;
        EXPECT_EQ(shared.Read(), plain) << "step " << i;
    }
}

// ---------------------------------------------------------------- Set-Cookie lines to a cookie
// list

TEST(CookieListFromHeaderLines, NameValuePartsJoined) {
    using V = std::vector<std::string>;
    EXPECT_EQ(CookieListFromHeaderLines(V{}), "");
    // Lines without a Set-Cookie mark, such as the status line, add nothing to the list.
    EXPECT_EQ(CookieListFromHeaderLines(V{"HTTP/1.1 200 OK", "Content-Type: text/html"}), "");
    // Two Set-Cookie lines, one with attributes.
    EXPECT_EQ(CookieListFromHeaderLines(V{"Set-Cookie: sid=A1; Path=/otn", "Set-Cookie: route=r1"}),
              "sid=A1; route=r1");
    // Attributes after the first ";" are dropped, so Path and HttpOnly do not turn into cookies.
    EXPECT_EQ(CookieListFromHeaderLines(V{"Set-Cookie: a=1; Path=/; HttpOnly"}), "a=1");
    EXPECT_EQ(CookieListFromHeaderLines(V{"Set-Cookie:a=1"}), "a=1");
    EXPECT_EQ(CookieListFromHeaderLines(V{"set-cookie: a=1"}), "");  // exact letter case
    // Picking the line needs the exact spelling "Set-Cookie:", but removing the mark from the
    // cut-out part ignores letter case. It therefore also disappears from inside the value:
    // "x=SET-COOKIE:y" becomes "x=y".
    EXPECT_EQ(CookieListFromHeaderLines(V{"Set-Cookie: x=SET-COOKIE:y"}), "x=y");
    EXPECT_EQ(CookieListFromHeaderLines(V{"Set-Cookie: \xE3\x80\x80"
                                          "a=1\xE3\x80\x80"}),
              "a=1");
    // With ";" but "Set-Cookie:" only after it: TextBetween finds no right mark.
    EXPECT_EQ(CookieListFromHeaderLines(V{"X: a; Set-Cookie: b=1"}), "");
    // A blank cookie line is not skipped; it leaves an empty item between two separators.
    EXPECT_EQ(CookieListFromHeaderLines(V{"Set-Cookie: a=1", "Set-Cookie:  ", "Set-Cookie: b=2"}),
              "a=1; ; b=2");
}

// ---------------------------------------------------------------- text helpers

struct UrlCase {
    std::string input, output;
};

class UrlEncodeTable : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlEncodeTable, BothSwitchesOn) {
    // The switches are, in order, keeping unreserved bytes as they are and encoding the UTF-8
    // bytes; the tests below turn them off one at a time.
    EXPECT_EQ(UrlEncode(GetParam().input, true, true), GetParam().output) << GetParam().input;
}

// "_", "~" and "*" are encoded here, although many URL encoders leave some of them alone. The NUL
// row passes an explicit length because a std::string built from a plain literal would stop before
// that byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlEncodeTable,
    ::testing::Values(UrlCase{"北京", "%E5%8C%97%E4%BA%AC"}, UrlCase{"a-b_c.1", "a-b%5Fc.1"},
                      UrlCase{" ", "%20"}, UrlCase{"/", "%2F"}, UrlCase{"~", "%7E"},
                      UrlCase{"+", "%2B"}, UrlCase{":", "%3A"}, UrlCase{",", "%2C"},
                      UrlCase{"\n", "%0A"}, UrlCase{"", ""}, UrlCase{"*", "%2A"},
                      UrlCase{"AZaz09-.", "AZaz09-."}, UrlCase{"%", "%25"},
                      UrlCase{std::string("\0", 1), "%00"}, UrlCase{"\xFF", "%FF"}));

TEST(UrlEncode, KeepsExactlyTheSixtyFourUnreservedBytes) {
    // The 64 are 26 capital letters, 26 small letters, 10 digits, "-" and ".".
    int kept = 0;
    for (int b = 0; b < 256; ++b) {
        // Bytes from 0x80 up are not valid UTF-8 on their own, so this also shows that such bytes
        // are encoded as they stand.
        const std::string in(1, static_cast<char>(b));
        const std::string out = UrlEncode(in, true, true);
        if (out == in) {
            ++kept;
        } else {
            // Room for "%", two hex digits and the closing NUL; byte 10 gives "%0A", with capital
            // hex digits and a leading zero.
            char expect[4];
            std::snprintf(expect, sizeof expect, "%%%02X", b);
            EXPECT_EQ(out, expect);
        }
    }
    EXPECT_EQ(kept, 64);
}

TEST(UrlEncode, KeepUnreservedOffEncodesEverything) {
    // With the first switch off even letters and digits are escaped: "a" is 0x61, "1" is 0x31 and
    // "-" is 0x2D.
    EXPECT_EQ(UrlEncode("a1-", false, true), "%61%31%2D");
}

TEST(UrlEncode, Utf8OffEncodesTheGbkBytes) {
    // Each of these characters takes two bytes in GBK against three in UTF-8, so the result has
    // four escapes instead of six.
    EXPECT_EQ(UrlEncode("北京", true, false), "%B1%B1%BE%A9");
    EXPECT_EQ(UrlEncode("a北", true, false), "a%B1%B1");
    // A character GBK cannot hold becomes "?".
    EXPECT_EQ(UrlEncode("\xF0\xA0\x80\x80", true, false), "%3F");
    // The four bytes of the character collapse into a single "?", and the text after it is kept.
    EXPECT_EQ(UrlEncode("\xF0\x9F\x98\x80x", true, false), "%3Fx");
    // Between characters GBK holds, and next to bytes that start no character.
    EXPECT_EQ(UrlEncode("北\xF0\x9F\x98\x80京\xFF北", true, false), "%B1%B1%3F%BE%A9%3F%B1%B1");
}

struct Utf8Case {
    // `bytes` is the raw input, which may be malformed UTF-8, and `text` is the expected result.
    std::string bytes, text;
};

class Utf8ToLocalTable : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToLocalTable, Converts) {
    EXPECT_EQ(Utf8ToLocal(GetParam().bytes), GetParam().text);
    std::string inPlace = GetParam().bytes;
    MakeLocalText(inPlace);
    EXPECT_EQ(inPlace, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToLocalTable,
    ::testing::Values(Utf8Case{"", ""}, Utf8Case{"北京北|VAP", "北京北|VAP"},
                      Utf8Case{"{\"messages\":[\"成功\"]}", "{\"messages\":[\"成功\"]}"},
                      Utf8Case{std::string("ab\0cd", 5), "ab"},  // ends at the first NUL
                      Utf8Case{std::string("\0x", 2), ""},
                      Utf8Case{"a\xFF"
                               "b",
                               "a?b"},                                     // invalid byte
                      Utf8Case{"\xE5\x8C", "??"},                          // cut-off sequence
                      Utf8Case{"\xC0\xAF", "??"},                          // overlong
                      Utf8Case{"\xED\xA0\x80", "???"},                     // surrogate
                      Utf8Case{"\xF4\x90\x80\x80", "????"},                // above U+10FFFF
                      Utf8Case{"\xE5\x8C\x97\x80", "北?"},                 // stray continuation
                      Utf8Case{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}));  // 4-byte character

struct BetweenCase {
    std::string text, left, right;
    // Byte offset, counted from 0, at which the search begins.
    std::size_t start;
    // Makes the search for the marks ignore letter case.
    bool noCase;
    std::string result;
};

class TextBetweenTable : public ::testing::TestWithParam<BetweenCase> {};

TEST_P(TextBetweenTable, Cuts) {
    const BetweenCase& c = GetParam();
    // The text and both marks go into the failure message, since rows of this table have no names.
    EXPECT_EQ(TextBetween(c.text, c.left, c.right, c.start, c.noCase), c.result)
        << c.text << " / " << c.left << " / " << c.right;
}

// In a mark, "#引号" stands for a double quote, so the first two rows search for the same thing; in
// the text it is left as it is. The right mark is looked for after the end of the left one. For
// "[1][2]" from byte 1, the "[" at 0 is skipped, the next is at 3 and the "]" after it at 5, which
// leaves "2".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBetweenTable,
    ::testing::Values(
        BetweenCase{"{\"messages\":[\"车票不足\"],\"x\":1}", "messages#引号:[#引号", "#引号", 0,
                    false, "车票不足"},
        BetweenCase{"{\"messages\":[\"车票不足\"],\"x\":1}", "messages\":[\"", "\"", 0, false,
                    "车票不足"},
        BetweenCase{"b]a[x", "[", "]", 0, false, ""},      // right mark only before the left
        BetweenCase{"]a[x]y]", "[", "]", 0, false, "x"},   // first right mark after the left
        BetweenCase{"a[]b", "[", "]", 0, false, ""},       // right directly after left
        BetweenCase{"abc", "x", "c", 0, false, ""},        // no left mark
        BetweenCase{"a[bc", "[", "]", 0, false, ""},       // no right mark
        BetweenCase{"[1][2]", "[", "]", 1, false, "2"},    // start position (0-based byte)
        BetweenCase{"[1][2]", "[", "]", 99, false, ""},    // start beyond the end
        BetweenCase{"KEY=v;", "key=", ";", 0, true, "v"},  // case-insensitive switch
        BetweenCase{"KEY=v;", "key=", ";", 0, false, ""},
        BetweenCase{"北京北|VAP|x", "北京北|", "|", 0, false, "VAP"},
        BetweenCase{"a#引号b#引号c", "#", "#", 0, false,
                    "引号b"},  // the text itself is not rewritten
        BetweenCase{"x\"y\"z", "#引号", "#引号", 0, false, "y"},
        BetweenCase{"", "a", "b", 0, false, ""}));

struct SideCase {
    // `left` and `right` are the expected results of TextLeftOf and TextRightOf for the same text
    // and mark.
    std::string text, mark, left, right;
};

class TextSidesTable : public ::testing::TestWithParam<SideCase> {};

TEST_P(TextSidesTable, LeftAndRightOf) {
    EXPECT_EQ(TextLeftOf(GetParam().text, GetParam().mark), GetParam().left);
    EXPECT_EQ(TextRightOf(GetParam().text, GetParam().mark), GetParam().right);
}

// The left part ends at the first mark and the right part starts after the last, so the two need
// not cover the text: "a|b|c" gives "a" and "c", and "b" is in neither. An empty result can mean a
// missing mark as well as a mark at the edge.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextSidesTable,
    ::testing::Values(SideCase{"北京北|VAP", "|", "北京北", "VAP"},
                      SideCase{"abc", "|", "", ""},  // no mark: empty, not the text
                      SideCase{"|abc", "|", "", "abc"},
                      SideCase{"a|b|c", "|", "a", "c"},    // first / last occurrence
                      SideCase{"ab|", "|", "ab", ""},      // mark at the very end counts
                      SideCase{"丨|丨", "|", "丨", "丨"},  // only the real "|" is found
                      SideCase{"", "|", "", ""}));

TEST(SplitText, Pieces) {
    using V = std::vector<std::string>;
    // An empty text gives no pieces at all, not one empty piece.
    EXPECT_EQ(SplitText("", ";"), V());
    EXPECT_EQ(SplitText("a", ";"), (V{"a"}));
    EXPECT_EQ(SplitText("a;b", ";"), (V{"a", "b"}));
    EXPECT_EQ(SplitText("a;;b", ";"), (V{"a", "", "b"}));
    // A separator at the very end adds no empty piece, whereas one at the start or a doubled one
    // in the middle does.
    EXPECT_EQ(SplitText("a;b;", ";"), (V{"a", "b"}));
    EXPECT_EQ(SplitText(";a", ";"), (V{"", "a"}));
    // The separator is matched as a whole, so "\r\n" counts as one and the blank line gives one
    // empty piece.
    EXPECT_EQ(SplitText("a\r\nb\r\n\r\nc", "\r\n"), (V{"a", "b", "", "c"}));
}

TEST(TrimText, OnlySpacesAndFullWidthSpaces) {
    EXPECT_EQ(TrimText("  a b  "), "a b");
    EXPECT_EQ(TrimText("\xE3\x80\x80 a\xE3\x80\x80"), "a");
    // Tabs and line breaks are not trimmed, unlike in many trim functions.
    EXPECT_EQ(TrimText("\ta\r\n"), "\ta\r\n");
    EXPECT_EQ(TrimText("   "), "");
    EXPECT_EQ(TrimText(""), "");
    EXPECT_EQ(TrimText("北"), "北");
}

// ---------------------------------------------------------------- pattern matcher

TEST(PatternMatcher, ChineseCharacterTest) {
    PatternMatcher m;
    ASSERT_TRUE(m.Execute("[\\u4e00-\\u9fa5]", "bei北京"));
    EXPECT_GE(m.MatchCount(), 1);
    EXPECT_EQ(m.MatchText(1), "北");
    // Finding nothing is still a successful run: Execute returns true and the count is 0. The same
    // matcher is reused, so the match from the first run must be gone.
    ASSERT_TRUE(m.Execute("[\\u4e00-\\u9fa5]", "beijing"));
    EXPECT_EQ(m.MatchCount(), 0);
}

// Runs a pattern with ten groups over a passenger list in JSON and reads the fields back by match
// and group number.
TEST(PatternMatcher, TenGroupsOverThreePassengers) {
    std::string answer = "{\"data\":{\"normal_passengers\":[";
    const char* names[] = {"张三", "李四", "王五"};
    for (int i = 0; i < 3; ++i) {
        // The comma goes before every passenger but the first, which keeps the list valid JSON.
        if (i) answer += ",";
        answer +=
            "{\"code\":\"" + std::to_string(i + 1) + "\",\"passenger_name\":\"" + names[i] +
            "\",\"sex_code\":\"M\",\"sex_name\":\"男\",\"born_date\":\"1990-01-01\","
            "\"country_code\":\"CN\",\"passenger_id_type_code\":\"1\","
            "\"passenger_id_type_name\":\"中国居民身份证\",\"passenger_id_no\":\"11010119900101" +
            std::to_string(1000 + i) + "\",\"passenger_type\":\"1\"}";
    }
    answer += "]}}";
    // The groups are lazy so that each stops at the nearest text that lets the pattern go on.
    // Greedy groups could run on into later passengers and give one long match instead of three.
    const std::string pattern =
        "\"code\":\"(.*?)\",\"passenger_name\":\"(.*?)\",\"sex_code\":\"(.*?)\",\"sex_name\":\"(.*?"
        ")\","
        "\"born_date\":\"(.*?)\",\"country_code\":\"(.*?)\",\"passenger_id_type_code\":\"(.*?)\","
        "\"passenger_id_type_name\":\"(.*?)\",\"passenger_id_no\":\"(.*?)\",\"passenger_type\":\"(."
        "*?)\"";
    PatternMatcher m;
    ASSERT_TRUE(m.Execute(pattern, answer));
    ASSERT_EQ(m.MatchCount(), 3);
    // Match and group numbers both start at 1: this is group 1, the code, of the second passenger.
    EXPECT_EQ(m.SubMatchText(2, 1), "2");
    EXPECT_EQ(m.SubMatchText(2, 2), "李四");
    EXPECT_EQ(m.SubMatchText(3, 8), "中国居民身份证");
    EXPECT_EQ(m.SubMatchText(1, 10), "1");
    EXPECT_EQ(m.SubMatchText(1, 11), "");  // group out of range
    EXPECT_EQ(m.SubMatchText(4, 1), "");   // match out of range
    // Numbers start at 1, so 0 is out of range and gives an empty text, not the whole match.
    EXPECT_EQ(m.SubMatchText(0, 1), "");
    EXPECT_EQ(m.MatchText(0), "");
    EXPECT_EQ(m.MatchText(4), "");
}

TEST(PatternMatcher, InvalidPatternGivesNoAndNoMatches) {
    PatternMatcher m;
    // Leaves three matches behind, so that the failing run below has something to clear.
    ASSERT_TRUE(m.Execute("a", "aaa"));
    EXPECT_EQ(m.MatchCount(), 3);
    // An unclosed group does not compile. Execute reports this by returning false, and the earlier
    // matches must not remain readable.
    EXPECT_FALSE(m.Execute("(", "aaa"));
    EXPECT_EQ(m.MatchCount(), 0);
    EXPECT_EQ(m.MatchText(1), "");
}

TEST(PatternMatcher, JavaScriptSemantics) {
    PatternMatcher m;
    // The first "a" and "b" are separated by a line break and do not match, so "acb" is the one
    // result.
    ASSERT_TRUE(m.Execute("a.b", "a\nb acb"));  // "." does not match a line break
    ASSERT_EQ(m.MatchCount(), 1);
    EXPECT_EQ(m.MatchText(1), "acb");
    ASSERT_TRUE(m.Execute("<(.*?)>", "<a><bb>"));  // lazy quantifier, global
    ASSERT_EQ(m.MatchCount(), 2);
    EXPECT_EQ(m.SubMatchText(2, 1), "bb");
    ASSERT_TRUE(m.Execute("A", "aA"));  // case-sensitive
    EXPECT_EQ(m.MatchCount(), 1);
    // On "axb" the matches are empty at 0, "x" at 1, empty at 2 and empty at the end, which makes
    // four with "x" as the second.
    ASSERT_TRUE(m.Execute("x*", "axb"));  // empty matches advance one character, as in JS
    ASSERT_EQ(m.MatchCount(), 4);
    EXPECT_EQ(m.MatchText(2), "x");
    // Two characters have three positions, before, between and after them. Stepping by bytes would
    // give seven, since the text is six bytes long.
    ASSERT_TRUE(m.Execute("", "北京"));  // empty matches step over whole characters
    EXPECT_EQ(m.MatchCount(), 3);
    // The second alternative matched, so group 1 is unset; it reads as empty and does not shift
    // the number of group 2.
    ASSERT_TRUE(m.Execute("(a)|(b)", "b"));  // group that took no part
    EXPECT_EQ(m.SubMatchText(1, 1), "");
    EXPECT_EQ(m.SubMatchText(1, 2), "b");
    // Some regex engines let "$" match before a final line break by default; here it must not.
    ASSERT_TRUE(m.Execute("a$", "a\n"));  // "$" only at the very end
    EXPECT_EQ(m.MatchCount(), 0);
    ASSERT_TRUE(m.Execute("\\u5317", "北"));
    EXPECT_EQ(m.MatchCount(), 1);
}

TEST(PatternMatcher, InvalidUtf8SubjectDoesNotCrash) {
    PatternMatcher m;
    // Two invalid bytes come before the character and a cut-off sequence after it; neither stops
    // the search nor counts as a match.
    EXPECT_TRUE(m.Execute("[\\u4e00-\\u9fa5]", "\xFF\xFE北\xE5\x8C"));
    EXPECT_EQ(m.MatchCount(), 1);
    EXPECT_TRUE(m.Execute("", "\xFF\xFE"));
    // Each invalid byte is stepped over as one character: positions 0, 1 and 2.
    EXPECT_EQ(m.MatchCount(), 3);
}

// ---------------------------------------------------------------- queue train date

constexpr const char* kZoneSuffix =
    "+(%C3%A4%C2%B8%C2%AD%C3%A5%C2%9B%C2%BD%C3%A6%C2%A0%C2%87%C3%A5%C2%87%C2%86%C3%A6%C2%97%C2%B6%"
    "C3%A9%C2%97%C2%B4)";

struct TrainDateCase {
    std::string value, prefix;  // prefix empty: the whole result is empty
};

class QueueTrainDateTable : public ::testing::TestWithParam<TrainDateCase> {};

TEST_P(QueueTrainDateTable, Formats) {
    // The zone suffix is the same for every date that can be formatted, so rows hold just the part
    // before it; a rejected value yields an empty text without the suffix.
    const std::string expected = GetParam().prefix.empty() ? "" : GetParam().prefix + kZoneSuffix;
    EXPECT_EQ(FormatQueueTrainDate(GetParam().value), expected) << GetParam().value;
}

// Values are milliseconds since 1970 in UTC, shown eight hours later, so "0" reads 08:00:00.
// Negative values round down: -1 is 07:59:59. "0x3E8" is 1000 ms, one second. At the lower edge,
// -62135596800000 is 08:00 on the first day of year 1; local midnight is 28800000 ms earlier, at
// -62135625600000, and one more millisecond falls outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueueTrainDateTable,
    ::testing::Values(
        // 2017-03-31 00:00 in UTC+8.
        TrainDateCase{"1490889600000", "Fri+Mar+31+2017+00%3A00%3A00+GMT%2B0800"},
        // A day below 10 has one digit.
        TrainDateCase{"1488470400000", "Fri+Mar+3+2017+00%3A00%3A00+GMT%2B0800"},
        TrainDateCase{"1546667110000", "Sat+Jan+5+2019+13%3A45%3A10+GMT%2B0800"},
        // parseInt: leading white space, trailing junk, fraction, sign, hex.
        TrainDateCase{"  1490889600000abc", "Fri+Mar+31+2017+00%3A00%3A00+GMT%2B0800"},
        TrainDateCase{"1490889600000.9", "Fri+Mar+31+2017+00%3A00%3A00+GMT%2B0800"},
        TrainDateCase{"0", "Thu+Jan+1+1970+08%3A00%3A00+GMT%2B0800"},
        TrainDateCase{"-1", "Thu+Jan+1+1970+07%3A59%3A59+GMT%2B0800"},
        TrainDateCase{"+1000", "Thu+Jan+1+1970+08%3A00%3A01+GMT%2B0800"},
        TrainDateCase{"0x3E8", "Thu+Jan+1+1970+08%3A00%3A01+GMT%2B0800"},
        // The edges of JavaScript's Date range.
        TrainDateCase{"8640000000000000", "Sat+Sep+13+275760+08%3A00%3A00+GMT%2B0800"},
        TrainDateCase{"8640000000000001", ""}, TrainDateCase{"99999999999999999999", ""},
        TrainDateCase{"-62135596800000", "Mon+Jan+1+0001+08%3A00%3A00+GMT%2B0800"},
        TrainDateCase{"-62135625600001", ""},  // before the year 1 in UTC+8
        // Not a number.
        TrainDateCase{"", ""}, TrainDateCase{"abc", ""}, TrainDateCase{"-", ""},
        TrainDateCase{"0x", ""}, TrainDateCase{"NaN", ""}, TrainDateCase{"Infinity", ""}));

// ---------------------------------------------------------------- FormatDateTime

struct DateCase {
    // Selects whether the date or the time of day is formatted.
    DateTimePart part;
    std::string result;
};

class FormatDateTimeTable : public ::testing::TestWithParam<DateCase> {};

TEST_P(FormatDateTimeTable, FormatsFifthOfJanuary2019) {
    // Month, day and the other fields are plain calendar numbers, with January as 1.
    const DateTimeValue v{2019, 1, 5, 13, 45, 10};
    EXPECT_EQ(FormatDateTime(v, GetParam().part), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatDateTimeTable,
                         ::testing::Values(DateCase{DateTimePart::kDate, "2019-01-05"},
                                           DateCase{DateTimePart::kTimeOfDay, "13:45:10"}));

TEST(FormatDateTime, YearRangeAndInvalidFields) {
    // The year is padded to four digits, and 100 is the lowest one accepted; 99 below gives an
    // empty text.
    EXPECT_EQ(FormatDateTime(DateTimeValue{100, 1, 1, 0, 0, 0}, DateTimePart::kDate), "0100-01-01");
    EXPECT_EQ(FormatDateTime(DateTimeValue{9999, 12, 31, 23, 59, 59}, DateTimePart::kDate),
              "9999-12-31");
    EXPECT_EQ(FormatDateTime(DateTimeValue{9999, 12, 31, 23, 59, 59}, DateTimePart::kTimeOfDay),
              "23:59:59");
    EXPECT_EQ(FormatDateTime(DateTimeValue{99, 12, 31, 0, 0, 0}, DateTimePart::kDate), "");
    EXPECT_EQ(FormatDateTime(DateTimeValue{10000, 1, 1, 0, 0, 0}, DateTimePart::kDate), "");
    // The day is checked against the month and year: 2019 has no 29 February, while 2020, a leap
    // year, does.
    EXPECT_EQ(FormatDateTime(DateTimeValue{2019, 2, 29, 0, 0, 0}, DateTimePart::kDate), "");
    EXPECT_EQ(FormatDateTime(DateTimeValue{2020, 2, 29, 0, 0, 0}, DateTimePart::kDate),
              "2020-02-29");
    EXPECT_EQ(FormatDateTime(DateTimeValue{2019, 13, 1, 0, 0, 0}, DateTimePart::kDate), "");
    // Hours run from 0 to 23, so 24 is rejected and not taken as midnight of the next day.
    EXPECT_EQ(FormatDateTime(DateTimeValue{2019, 1, 1, 24, 0, 0}, DateTimePart::kTimeOfDay), "");
    // The 24-hour clock is fixed: 01:45 in the afternoon is 13:45.
    EXPECT_EQ(FormatDateTime(DateTimeValue{2019, 1, 5, 1, 45, 10}, DateTimePart::kTimeOfDay),
              "01:45:10");
}

TEST(FormatDateTime, AbsentTimeReadsTheClock) {
    // A fixed clock makes the results for an absent time predictable.
    SetLocalClockForTesting([] { return DateTimeValue{2019, 1, 5, 13, 45, 10}; });
    EXPECT_EQ(FormatDateTime(std::nullopt, DateTimePart::kDate), "2019-01-05");
    EXPECT_EQ(FormatDateTime(std::nullopt, DateTimePart::kTimeOfDay), "13:45:10");
    // An empty function brings the real clock back. The setting outlives this test, so leaving the
    // fixed clock in place would affect later code in the same program.
    SetLocalClockForTesting({});
    const DateTimeValue now = CurrentLocalDateTime();
    const std::string text = FormatDateTime(std::nullopt, DateTimePart::kDate);
    // Year, month and day with two dashes make 4 + 1 + 2 + 1 + 2 = 10 characters.
    EXPECT_EQ(text.size(), 10u);
    EXPECT_EQ(text.substr(0, 4), std::to_string(now.year));
}

}  // namespace
