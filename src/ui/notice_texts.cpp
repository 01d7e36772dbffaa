#include "ui/notice_texts.h"

namespace railgrab {

NoticeText PurchaseNotice(const PurchaseReport& report) {
    const QString order =
        QStringLiteral("车次：%1  日期：%2  乘车人：%3")
            .arg(QString::fromStdString(report.trainCode), QString::fromStdString(report.trainDate),
                 QString::fromStdString(report.passengerName));
    // The service holds an unpaid order for 30 minutes; the 未完成订单 page counts down the
    // exact time once it has loaded the order.
    if (report.succeeded) {
        return {QStringLiteral("购票成功"), order + QStringLiteral("\n请在30分钟内完成支付")};
    }
    return {QStringLiteral("请手动查看购票信息"),
            order + QStringLiteral(
                        "\n订单可能已提交，请在未完成订单中查看，如有订单请在30分钟内完成支付")};
}

NoticeText SessionExpiredNotice() {
    return {QStringLiteral("登录已失效，请重新登录"),
            QStringLiteral("抢票仍在进行，重新登录后即可继续下单")};
}

}  // namespace railgrab
