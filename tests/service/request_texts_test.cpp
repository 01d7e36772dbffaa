/*
 * Holds request texts to the byte and checks two helpers around them. Header blocks, timestamps
 * and encoded passenger fields are built from fixed input and compared as whole strings, so a
 * changed space, order or escape fails. The other tests judge from an answer's final address
 * whether a request ended at the login page, and follow a proxy list through being published, read
 * by position and replaced.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "service/passenger_strings.h"
#include "service/service_client.h"
#include "service/service_exchange.h"

namespace railgrab {
namespace {

using namespace std::chrono;

// The order of the headers, the CRLF between them and the lack of one after the last are all part
// of the comparison. The base address comes without a trailing slash, since the path is appended
// directly.
TEST(HeaderTexts, ExactLines) {
    EXPECT_EQ(
        "X-Requested-With: XMLHttpRequest\r\n"
        "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/49.0.2623.75 Safari/537.36\r\n"
        "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
        "Referer: https://h:1/otn/login/init\r\n"
        "Upgrade-Insecure-Requests: 1",
        XhrHeaders("https://h:1"));
    // The captcha headers are this text behind a Referer line, so a change to the page headers has
    // to appear in both.
    const std::string page =
        "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/39.0.2171.95 Safari/537.36\r\n"
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8\r\n"
        "Upgrade-Insecure-Requests: 1";
    EXPECT_EQ(page, PageHeaders());
    EXPECT_EQ("Referer: https://h:1/otn/login/init\r\n" + page, CaptchaHeaders("https://h:1"));
    EXPECT_EQ(
        "Referer: https://h:1/otn/confirmPassenger/initDc\r\n"
        "User-Agent:Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/39.0.2171.95 Safari/537.36",
        PassengerListHeaders("https://h:1"));
    EXPECT_EQ(
        "Referer: https://h:1/otn/leftTicket/init\r\n"
        "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/49.0.2623.75 Safari/537.36",
        TicketQueryHeaders("https://h:1"));
}

// Where an answer came from, after the redirects followed: only the login page itself is a
// landing there, not a page whose path or query merely contains its name.
TEST(LandedOnLoginPage, OnlyTheLoginPageItself) {
    // The path must match to its end, where a query or fragment may follow:
    // /otn/login/init?from=checkUser counts, while /otn/login/initDc only shares the beginning. A
    // bare path without scheme and host does not count either.
    const std::pair<std::string, bool> cases[] = {
        {"https://127.0.0.1:18443/otn/login/init", true},
        {"https://tickets.example.cn/otn/login/init?from=checkUser", true},
        {"https://tickets.example.cn/otn/login/init#top", true},
        {"https://h/otn/login/initDc", false},
        {"https://h/otn/login/checkUser", false},
        {"https://h/otn/confirmPassenger/initDc?back=/otn/login/init", false},
        {"https://h/mormhweb/logFiles/error.html", false},
        {"https://h", false},
        {"/otn/login/init", false},
        {"", false},
    };
    for (const auto& [address, landed] : cases) {
        WebAnswer answer;
        answer.answered = true;
        answer.status = 200;
        answer.finalUrl = address;
        EXPECT_EQ(landed, LandedOnLoginPage(answer)) << address;
    }
}

TEST(TimestampText, Examples) {
    // 2019-01-20 00:00:00 in China time is 2019-01-19 16:00:00 UTC.
    const system_clock::time_point midnight = sys_days{year{2019} / January / 19} + hours{16};
    // The flag picks seconds (true) or milliseconds (false). Milliseconds fill three digits: 7 ms
    // after 1547913600 gives 1547913600007, not the shorter 15479136007.
    EXPECT_EQ("1547913600007", TimestampText(false, midnight + milliseconds{7}));
    EXPECT_EQ("1547913600", TimestampText(true, midnight + milliseconds{7}));
    EXPECT_EQ("1547913600045", TimestampText(false, midnight + milliseconds{45}));
    EXPECT_EQ("1547913600000", TimestampText(false, midnight));
    // The fraction is cut, not rounded: rounding 999999 microseconds would carry into the next
    // second and give 1547913601000.
    EXPECT_EQ("1547913600999", TimestampText(false, midnight + microseconds{999999}));
    EXPECT_EQ(13u, TimestampText().size());
}

TEST(PassengerStrings, ExampleByteForByte) {
    // Decoded this reads O,0,1,张三,1,X1,,N. The commas are encoded too, as %2C, and the empty field
    // before the N keeps its place. The name is sent as its UTF-8 bytes, three per character here.
    EXPECT_EQ("O%2C0%2C1%2C%E5%BC%A0%E4%B8%89%2C1%2CX1%2C%2CN",
              PassengerTicketStr("O", "1", "张三", "1", "X1"));
    EXPECT_EQ("%E5%BC%A0%E4%B8%89%2C1%2CX1%2C1_", OldPassengerStr("张三", "1", "X1", "1"));
    // 𠮷 (U+20BB7) has no GBK form; its UTF-8 bytes go out encoded.
    EXPECT_EQ("O%2C0%2C1%2C%F0%A0%AE%B7%2C1%2CX1%2C%2CN",
              PassengerTicketStr("O", "1", "𠮷", "1", "X1"));
}

// An order's passengers in their order: ticket texts joined by "_", old-passenger texts each
// ending in "_", the separators never encoded.
TEST(PassengerStrings, SeveralPassengersInOneOrder) {
    const OrderPassenger zhang{"张三", "1", "1", "1", "X1"};
    const OrderPassenger rare{"𠮷", "2", "2", "1", "X2"};
    const OrderPassenger li{"李四", "3", "3", "1", "X3"};
    struct Case {
        const char* what;
        std::vector<OrderPassenger> passengers;
        std::string ticketStr;
        std::string oldStr;
    };
    // Three passengers give two underscores in the ticket text, which joins, but three in the
    // old-passenger text, which ends each entry. With no passenger both stay empty, without a
    // stray underscore.
    const std::vector<Case> cases = {
        {"one passenger: as always",
         {zhang},
         "O%2C0%2C1%2C%E5%BC%A0%E4%B8%89%2C1%2CX1%2C%2CN",
         "%E5%BC%A0%E4%B8%89%2C1%2CX1%2C1_"},
        {"three passengers, one outside GBK",
         {zhang, rare, li},
         "O%2C0%2C1%2C%E5%BC%A0%E4%B8%89%2C1%2CX1%2C%2CN_O%2C0%2C2%2C%F0%A0%AE%B7%2C1%2CX2%2C%2CN_"
         "O%2C0%2C3%2C%E6%9D%8E%E5%9B%9B%2C1%2CX3%2C%2CN",
         "%E5%BC%A0%E4%B8%89%2C1%2CX1%2C1_%F0%A0%AE%B7%2C1%2CX2%2C2_%E6%9D%8E%E5%9B%9B%2C1%2CX3%"
         "2C3_"},
        {"the order given is the order sent",
         {rare, zhang},
         "O%2C0%2C2%2C%F0%A0%AE%B7%2C1%2CX2%2C%2CN_O%2C0%2C1%2C%E5%BC%A0%E4%B8%89%2C1%2CX1%2C%2CN",
         "%F0%A0%AE%B7%2C1%2CX2%2C2_%E5%BC%A0%E4%B8%89%2C1%2CX1%2C1_"},
        {"no passenger: nothing", {}, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.ticketStr, PassengerTicketStr("O", c.passengers)) << c.what;
        EXPECT_EQ(c.oldStr, OldPassengerStr(c.passengers)) << c.what;
    }
}

TEST(ProxyPool, EntriesCountFromOne) {
    ProxyPool pool;
    EXPECT_EQ(0u, pool.Size());
    EXPECT_FALSE(pool.Entry(1));
    pool.Publish({"a:1", "b:2"});
    EXPECT_EQ(2u, pool.Size());
    EXPECT_EQ("a:1", pool.Entry(1));
    EXPECT_EQ("b:2", pool.Entry(2));
    // Positions outside 1 to Size() give an empty result; zero and negative numbers do not wrap
    // round to another entry.
    EXPECT_FALSE(pool.Entry(0));
    EXPECT_FALSE(pool.Entry(3));
    EXPECT_FALSE(pool.Entry(-1));
    const auto snapshot = pool.Snapshot();
    // Publishing replaces the list instead of emptying the one already handed out, so code walking
    // a snapshot by index cannot have it shrink underneath.
    pool.Publish({});
    EXPECT_EQ(2u, snapshot->size());  // a reader keeps the list it took
}

}  // namespace
}  // namespace railgrab
