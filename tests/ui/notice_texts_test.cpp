// The desktop notification of an order names the train, the date and every passenger.
#include "ui/notice_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace railgrab {
namespace {

TEST(PurchaseNotice, NamesEveryPassengerOfTheOrder) {
    struct Case {
        std::vector<std::string> passengers;
        bool succeeded;
        std::string summary;
        std::string body;
    };
    // Three orders: one name, three names, and the same three with succeeded false, which changes
    // the summary and the payment line. Names are joined by 、 with none at the end. 𠮷 takes two
    // UTF-16 units in a QString, so a name cut between them would fail here.
    const std::vector<Case> cases = {
        {{"李秀英"},
         true,
         "购票成功",
         "车次：G1  日期：2026-12-20  乘车人：李秀英\n请在2026-12-15 "
         "12:30:00（北京时间）前完成支付"},
        {{"王建国", "李秀英", "王𠮷"},
         true,
         "购票成功",
         "车次：G1  日期：2026-12-20  乘车人：王建国、李秀英、王𠮷\n"
         "请在2026-12-15 12:30:00（北京时间）前完成支付"},
        {{"王建国", "李秀英", "王𠮷"},
         false,
         "请手动查看购票信息",
         "车次：G1  日期：2026-12-20  乘车人：王建国、李秀英、王𠮷\n"
         "未完成订单中已有订单，请在2026-12-15 12:30:00（北京时间）前完成支付"},
    };
    for (const Case& c : cases) {
        const NoticeText notice =
            PurchaseNotice({"G1", "2026-12-20", c.passengers, c.succeeded}, "2026-12-15 12:30:00");
        // Summaries repeat across cases, so a mismatch prints the body to show which order failed.
        EXPECT_EQ(c.summary, notice.summary.toStdString()) << c.body;
        EXPECT_EQ(c.body, notice.body.toStdString());
    }
}

}  // namespace
}  // namespace railgrab
