// The purchase message names the train, the date and every passenger of the order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notify/notify_texts.h"

namespace railgrab {
namespace {

TEST(PurchaseMessage, NamesEveryPassengerOfTheOrder) {
    struct Case {
        std::vector<std::string> passengers;
        bool succeeded;
        std::string subject;
        std::string body;
    };
    // The last two cases differ only in `succeeded`: false changes the subject and makes the
    // payment deadline conditional on an order existing. 𠮷 takes four bytes in UTF-8, so a name
    // cut or re-encoded on the way would fail the comparison.
    const std::vector<Case> cases = {
        {{"李秀英"},
         true,
         "购票成功：G1 2026-12-20",
         "车次：G1\n日期：2026-12-20\n乘车人：李秀英\n订单号：E1\n"
         "支付截止：2026-12-15 12:30:00（北京时间）\n请尽快支付"},
        {{"王建国", "李秀英", "王𠮷"},
         true,
         "购票成功：G1 2026-12-20",
         "车次：G1\n日期：2026-12-20\n乘车人：王建国、李秀英、王𠮷\n订单号：E1\n"
         "支付截止：2026-12-15 12:30:00（北京时间）\n请尽快支付"},
        {{"王建国", "李秀英", "王𠮷"},
         false,
         "请手动查看购票信息：G1 2026-12-20",
         "车次：G1\n日期：2026-12-20\n乘车人：王建国、李秀英、王𠮷\n订单号：E1\n"
         "订单可能已提交，请在未完成订单中查看；如有订单，支付截止：2026-12-15 12:30:00（北京时间）"
         "\n请尽快支付"},
    };
    for (const Case& c : cases) {
        // These values are matched by position; swapping two neighbouring strings would still
        // compile.
        const NotifyMessage message = PurchaseMessage(
            {"G1", "2026-12-20", c.passengers, "E1", "2026-12-15 12:30:00", c.succeeded});
        // The body is printed on failure because the first two cases share one subject.
        EXPECT_EQ(c.subject, message.title) << c.body;
        EXPECT_EQ(c.body, message.body);
    }
}

}  // namespace
}  // namespace railgrab
