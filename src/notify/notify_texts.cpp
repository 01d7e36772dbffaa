/*
 * Composes the Chinese title and body of each kind of notification from plain facts, and tags it
 * with its event. Nothing is sent from here: the results are NotifyMessage values for the channels
 * to carry.
 */
#include "notify/notify_texts.h"

#include "transport/date_time.h"
#include "transport/text.h"

namespace railgrab {

NotifyMessage PurchaseMessage(const PurchaseFacts& facts) {
    const std::string trip = facts.trainCode + " " + facts.trainDate;
    std::string body = "车次：" + facts.trainCode + "\n日期：" + facts.trainDate + "\n乘车人：" +
                       JoinTexts(facts.passengers, "、") + "\n";
    // Left out entirely when empty, so the message never shows a label without a number.
    if (!facts.orderNumber.empty()) body += "订单号：" + facts.orderNumber + "\n";
    // Without a known deadline the text falls back to "within 30 minutes of ordering", which is
    // relative and so carries no time zone note.
    const std::string deadline = facts.paymentDeadline.empty()
                                     ? std::string("下单后30分钟内")
                                     : facts.paymentDeadline + "（北京时间）";
    // Both outcomes share the lines above; only success states the deadline without the condition
    // that an order exists.
    if (facts.succeeded) {
        body += "支付截止：" + deadline + "\n请尽快支付";
        return {NotifyEvent::kPurchase, "购票成功：" + trip, body};
    }
    // The order may be queued or refused: only the order list tells.
    body +=
        "订单可能已提交，请在未完成订单中查看；如有订单，支付截止：" + deadline + "\n请尽快支付";
    return {NotifyEvent::kManualCheck, "请手动查看购票信息：" + trip, body};
}

NotifyMessage LoginLapsedMessage() {
    return {NotifyEvent::kLoginLapsed, "登录已失效", "登录已失效，请回到电脑前重新登录"};
}

NotifyMessage TimedStartMessage(std::chrono::system_clock::time_point opening) {
    return {NotifyEvent::kTimedStart, "定时开抢已启动",
            "定时开抢已启动抢票线程，开售时间：" + ChinaDateTimeText(opening) + "（北京时间）"};
}

NotifyMessage TestMessage() {
    return {NotifyEvent::kTest, "railgrab 测试通知",
            "这是一条测试消息。收到它，说明 railgrab 的通知设置正确。"};
}

}  // namespace railgrab
