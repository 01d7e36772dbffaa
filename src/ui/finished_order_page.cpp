#include "ui/finished_order_page.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QTreeWidget>

#include "service/service_client.h"
#include "transport/date_time.h"
#include "ui/finished_order_rows.h"
#include "ui/message_box.h"
#include "ui/run_then_on_page.h"
#include "ui/widget_placing.h"

namespace railgrab {
namespace {

struct OrderListAnswer {
    StepResult result;
    std::vector<FinishedOrderRecord> orders;
};

std::string DateText(const QDate& date) {
    DateTimeValue value;
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    return FormatDateTime(value, DateTimePart::kDate);
}

}  // namespace

FinishedOrderPage::FinishedOrderPage(ServiceClient& client, QTabWidget* tabs)
    : QWidget(AddCanvasTab(tabs, "已完成订单", "这里查询已完成订单")), client_(client) {
    setObjectName(QStringLiteral("FinishedOrderPage"));
    AlignCanvas(tabs, this);
    // Clear of the tab control's frame, which would clip the title's first character.
    group_ = PlaceGroup(this, "分组框9", 4, 40, 728, 448, "当前未完成订单列表");
    PlaceLabel(group_, "透明标签18", 32, 32, 57, 24, "起始时间：");
    startDate_ = PlaceDatePicker(group_, "日期框3", 99, 33, 112, 24);
    PlaceLabel(group_, "透明标签19", 256, 32, 57, 24, "结束时间：");
    endDate_ = PlaceDatePicker(group_, "日期框4", 323, 33, 112, 24);
    orderList_ = Place<QTreeWidget>(group_, "超级列表框4", 0, 72, 728, 368);
    SetUpReportColumns(orderList_, FinishedOrderColumns());
    queryButton_ = PlaceButton(this, "超级按钮9", 481, 67, 89, 32, "查询订单");
    connect(queryButton_, &QPushButton::clicked, this, &FinishedOrderPage::OnQueryClicked);
}

void FinishedOrderPage::OnQueryClicked() {
    const std::string start = DateText(startDate_->date());
    const std::string end = DateText(endDate_->date());
    ServiceClient* client = &client_;
    queryButton_->setEnabled(false);
    const bool started = RunThenOnPage(
        this,
        [client, start, end] {
            OrderListAnswer answer;
            answer.result = client->QueryOrders(start, end, answer.orders);
            return answer;
        },
        [this](const OrderListAnswer& answer) { ShowOrders(answer.result, answer.orders); });
    if (!started) queryButton_->setEnabled(true);
}

void FinishedOrderPage::ShowOrders(const StepResult& result,
                                   const std::vector<FinishedOrderRecord>& orders) {
    queryButton_->setEnabled(true);
    if (!result.Ok()) {
        ShowMessage(this, "订单查询失败：" + FailureText(result, kUnreadableOrderList));
        return;
    }
    orderList_->clear();
    for (const FinishedOrderRecord& order : orders) {
        QStringList cells;
        for (const std::string& cell : FinishedOrderCells(order)) {
            cells << QString::fromStdString(cell);
        }
        orderList_->addTopLevelItem(new QTreeWidgetItem(cells));
    }
    group_->setTitle(QString::fromStdString(
        orders.empty() ? "所选时间内没有订单"
                       : "已完成订单列表（共" + std::to_string(orders.size()) + "张车票）"));
}

}  // namespace railgrab
