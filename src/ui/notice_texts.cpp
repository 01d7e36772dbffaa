#include "ui/notice_texts.h"

#include "transport/text.h"

namespace railgrab {

NoticeText PurchaseNotice(const PurchaseReport& report, const std::string& paymentDeadline) {
    const QString order =
        QStringLiteral("车次：%1  日期：%2  乘车人：%3")
            .arg(QString::fromStdString(report.trainCode), QString::fromStdString(report.trainDate),
                 QString::fromStdString(JoinTexts(report.passengerNames, "、")));
    // The order's own deadline is the one the 未完成订单 page counts down to; the service's
    // usual 30 minutes are named only when no order could be looked up.
    const QString due =
        QStringLiteral("请在%1（北京时间）前完成支付").arg(QString::fromStdString(paymentDeadline));
    if (report.succeeded) {
        return {QStringLiteral("购票成功"),
                order + u'\n' +
                    (paymentDeadline.empty() ? QStringLiteral("请在30分钟内完成支付") : due)};
    }
    return {QStringLiteral("请手动查看购票信息"),
            order + u'\n' +
                (paymentDeadline.empty()
                     ? QStringLiteral(
                           "订单可能已提交，请在未完成订单中查看，如有订单请在30分钟内完成支付")
                     : QStringLiteral("未完成订单中已有订单，") + due)};
}

NoticeText SessionExpiredNotice() {
    return {QStringLiteral("登录已失效，请重新登录"),
            QStringLiteral("抢票仍在进行，重新登录后即可继续下单")};
}

}  // namespace railgrab
