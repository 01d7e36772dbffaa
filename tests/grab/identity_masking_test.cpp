// Identity numbers in log lines masked to their last four characters, and the numbers of
// tickets, trains and times left as they are.
#include <gtest/gtest.h>

#include <string>

#include "grab/identity_masking.h"

namespace railgrab {
namespace {

// Runs one parameterized check per table row, comparing the masked form of a log line with the
// exact text expected back. Rows whose two texts are equal assert that nothing is touched, so
// masking too much fails just as masking too little does. Each row's name also becomes part of its
// test's name.
struct MaskCase {
    const char* name;
    std::string text;
    // One asterisk stands for each hidden character, so the length is kept: 18 characters give 14
    // asterisks and the last four.
    std::string masked;
};

class MaskIdentityNumbersTable : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskIdentityNumbersTable, MasksIdentityNumbersOnly) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(MaskIdentityNumbers(c.text), c.masked);
    // Feeds in the expected text, not the first call's result, so this check holds on its own even
    // when the one above fails.
    EXPECT_EQ(MaskIdentityNumbers(c.masked), c.masked) << "masking twice changes nothing";
}

// Near misses fix the limits: runs of 17 and 19 digits stay while 15 and 18 are masked, and a
// letter with nine digits stays outside a document cell, though E12345678 inside one is masked.
const MaskCase kCases[] = {
    {"eighteen digits", "110101199001011234", "**************1234"},
    {"check character X", "11010119900101123X", "**************123X"},
    {"lower-case x", "11010119900101123x", "**************123x"},
    {"fifteen digits", "110101900101123", "***********1123"},
    {"inside Chinese text", "购票人：张三110101199001011234已提交",
     "购票人：张三**************1234已提交"},
    {"several in one line", "张三,110101199001011234;李四(32010219851230456X) 王五 110101900101123",
     "张三,**************1234;李四(**************456X) 王五 ***********1123"},
    {"escaped in a request text", "O%2C0%2C1%2C%E5%BC%A0%2C1%2C110101199001011234%2C%2CN",
     "O%2C0%2C1%2C%E5%BC%A0%2C1%2C**************1234%2C%2CN"},
    {"resident identity cell", "中国居民身份证[1](110101199001011234)",
     "中国居民身份证[1](**************1234)"},
    {"passport cell", "张三 护照[B](E12345678) 二等座", "张三 护照[B](*****5678) 二等座"},
    {"permit cell", "港澳居民来往内地通行证[C](H1234567890)",
     "港澳居民来往内地通行证[C](*******7890)"},
    // What must stay: the program's own log lines and the numbers they carry.
    {"purchase line", "购票成功!日期：2026-12-18,车次：G1234,购票人：张三\r\n",
     "购票成功!日期：2026-12-18,车次：G1234,购票人：张三\r\n"},
    {"launch line", "抢票开始！抢票线程：21  IP代理线程300\r\n",
     "抢票开始！抢票线程：21  IP代理线程300\r\n"},
    {"order number", "订单号：E123456789，请于30分钟内支付",
     "订单号：E123456789，请于30分钟内支付"},
    {"train number", "24000000G10I 5l0000D63205", "24000000G10I 5l0000D63205"},
    {"time and timestamp", "08:00:00 1765800000000 1765800000",
     "08:00:00 1765800000000 1765800000"},
    {"seventeen and nineteen digits", "11010119900101123 1101011990010112345",
     "11010119900101123 1101011990010112345"},
    {"X followed by letters", "11010119900101123XYZ", "11010119900101123XYZ"},
    {"ticket type and passenger cells", "学生票(3) 张三(学生[3]) 定时开抢(1234)",
     "学生票(3) 张三(学生[3]) 定时开抢(1234)"},
    {"empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Lines, MaskIdentityNumbersTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MaskCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // names must stay unique after the replacement: "lower-case x"
                             // becomes "lower_case_x". Other punctuation in a row's name would
                             // need handling too.
                             for (char& c : name) {
                                 if (c == ' ' || c == '-') c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace railgrab
