#include "ui/finished_order_page.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QTreeWidget>

#include "service/service_client.h"
#include "transport/date_time.h"
#include "ui/order_record.h"
#include "ui/run_then_on_page.h"
#include "ui/widget_placing.h"

namespace railgrab {
namespace {

std::string DateText(const QDate& date) {
    DateTimeValue value;
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    return FormatDateTime(value, 1, 1);
}

}  // namespace

FinishedOrderPage::FinishedOrderPage(ServiceClient& client, QTabWidget* tabs)
    : QWidget(AddCanvasTab(tabs, "已完成订单", "这里查询已完成订单")), client_(client) {
    setObjectName(QStringLiteral("FinishedOrderPage"));
    AlignCanvas(tabs, this);
    auto* group = PlaceGroup(this, "分组框9", 0, 40, 728, 448, "当前未完成订单列表");
    PlaceLabel(group, "透明标签18", 32, 32, 57, 24, "起始时间：");
    startDate_ = PlaceDatePicker(group, "日期框3", 99, 33, 112, 24);
    PlaceLabel(group, "透明标签19", 256, 32, 57, 24, "结束时间：");
    endDate_ = PlaceDatePicker(group, "日期框4", 323, 33, 112, 24);
    auto* finished = Place<QTreeWidget>(group, "超级列表框4", 0, 72, 728, 368);
    SetUpReportColumns(finished, OrderListColumns());
    auto* queryButton = PlaceButton(this, "超级按钮9", 481, 67, 89, 32, "查询订单");
    connect(queryButton, &QPushButton::clicked, this, &FinishedOrderPage::OnQueryClicked);
}

void FinishedOrderPage::OnQueryClicked() {
    const std::string start = DateText(startDate_->date());
    const std::string end = DateText(endDate_->date());
    ServiceClient* client = &client_;
    RunThenOnPage(
        this, [client, start, end] { return client->QueryOrders(start, end); },
        [](const std::string&) {});
}

}  // namespace railgrab
