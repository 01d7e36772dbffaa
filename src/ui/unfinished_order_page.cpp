#include "ui/unfinished_order_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <array>
#include <chrono>

#include "service/service_client.h"
#include "ui/message_box.h"
#include "ui/order_row.h"
#include "ui/run_then_on_page.h"
#include "ui/service_page_opener.h"
#include "ui/widget_placing.h"

namespace railgrab {
namespace {

const char* const kListCaption = "当前未完成订单列表";
const char* const kCountdownStart = "0分0秒";
const char* const kLoginLapsed = "登录已失效，请重新登录";
// The last minutes before an unpaid order is given up are shown in red.
constexpr long long kUrgentSeconds = 5 * 60;

struct OrderLookup {
    StepResult result;
    std::string answer;
};

}  // namespace

UnfinishedOrderPage::UnfinishedOrderPage(ServiceClient& client, QTabWidget* tabs)
    : QWidget(AddCanvasTab(tabs, "未完成订单", "这里显示未完成订单以及订单支付")), client_(client) {
    setObjectName(QStringLiteral("UnfinishedOrderPage"));
    AlignCanvas(tabs, this);
    // Clear of the tab control's frame, which would clip the title's first character.
    unfinishedGroup_ = PlaceGroup(this, "分组框6", 4, 32, 728, 144, kListCaption);
    const int listTop = BelowTitle(unfinishedGroup_);
    unfinishedList_ =
        Place<QTreeWidget>(unfinishedGroup_, "超级列表框3", 0, listTop, 728, 144 - listTop);
    SetUpReportColumns(unfinishedList_, OrderListColumns());
    PlaceLabel(this, "透明标签17", 15, 183, 135, 32, "订单支付剩余时间：");
    countdown_ = PlaceLabel(this, "标签1", 151, 180, 93, 40, kCountdownStart, false);
    countdownTimer_ = NamedTimer(this, "时钟2");
    cancelButton_ = PlaceButton(this, "超级按钮7", 359, 183, 89, 32, "取消订单");
    auto* payButton = PlaceButton(this, "超级按钮8", 506, 183, 89, 32, "支付订单");
    auto* paymentGroup = PlaceGroup(this, "分组框7", 5, 232, 712, 256, "订单支付");
    PlaceLabel(paymentGroup, "透明标签15", 8, 28, 144, 32, "请选择支付方式");
    const std::array<std::pair<const char*, const char*>, 3> kinds = {
        {{"单选框3", "微信支付"}, {"单选框4", "支付宝支付"}, {"单选框5", "银行卡支付"}}};
    const std::array<int, 3> kindX = {43, 44, 44};
    const std::array<int, 3> kindY = {80, 120, 158};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        auto* radio =
            Place<QRadioButton>(paymentGroup, kinds[i].first, kindX[i], kindY[i], 136, 24);
        radio->setText(QString::fromUtf8(kinds[i].second));
        radio->setAutoExclusive(true);
    }
    PlaceLabel(paymentGroup, "透明标签16", 412, 6, 109, 32, "支付二维码");
    PlaceGroup(paymentGroup, "分组框8", 428, 32, 280, 205, "");
    // Hidden for good: 支付订单 opens the service's own payment page in the browser, so a
    // payment kind chosen here would do nothing. The group keeps its place among the controls.
    paymentGroup->hide();

    connect(countdownTimer_, &QTimer::timeout, this, &UnfinishedOrderPage::OnCountdownTick);
    connect(cancelButton_, &QPushButton::clicked, this, &UnfinishedOrderPage::OnCancelClicked);
    connect(payButton, &QPushButton::clicked, this, &UnfinishedOrderPage::OnPayClicked);
}

void UnfinishedOrderPage::LookUp() {
    ServiceClient* client = &client_;
    RunThenOnPage(
        this,
        [client] {
            OrderLookup lookup;
            lookup.result = client->QueryUnfinishedOrders(lookup.answer);
            return lookup;
        },
        [this](const OrderLookup& lookup) {
            ShowOrder(lookup.result, lookup.answer);
            const bool listed = lookup.result.Ok() && ListsOrder();
            emit orderLookedUp(listed ? QString::fromStdString(paymentDeadline_) : QString(),
                               listed ? unfinishedList_->topLevelItem(0)->text(0) : QString());
        });
}

bool UnfinishedOrderPage::ListsOrder() const {
    return unfinishedList_->topLevelItemCount() > 0;
}

void UnfinishedOrderPage::ShowOrder(const StepResult& result, const std::string& answer) {
    // A lookup that got no answer, a refusal or a lapsed login says nothing about the order:
    // the one listed stays, and the caption says why it may be out of date.
    if (result.outcome == StepOutcome::kNotLoggedIn) {
        TellNotLoggedIn();
        return;
    }
    if (!result.Ok() && result.outcome != StepOutcome::kNoResult) {
        unfinishedGroup_->setTitle(QStringLiteral("订单查询失败，请稍后重试"));
        return;
    }
    // Several lookups may be under way; each one's answer replaces the list.
    unfinishedList_->clear();
    if (result.outcome == StepOutcome::kNoResult) {
        unfinishedGroup_->setTitle(QStringLiteral("未查询到订单信息"));
        StopCountdown();
        countdown_->setText(QString::fromUtf8(kCountdownStart));
        return;
    }
    unfinishedGroup_->setTitle(QString::fromUtf8(kListCaption));
    // A row per ticket: an order for several passengers lists each one's seat.
    const std::vector<OrderRecord> tickets = ReadOrderRecords(answer);
    for (const OrderRecord& ticket : tickets) {
        QStringList cells;
        for (const std::string& cell : OrderRowCells(ticket)) cells << QString::fromStdString(cell);
        unfinishedList_->addTopLevelItem(new QTreeWidgetItem(cells));
    }
    paymentDeadline_ = tickets.front().lose_time;
    countdownTimer_->start(1000);
}

void UnfinishedOrderPage::TellNotLoggedIn() {
    // Before the first login there is nothing that lapsed, only a login to make.
    if (client_.Logins() == 0) {
        unfinishedGroup_->setTitle(QStringLiteral("请先登录Tiellen帐号！"));
        return;
    }
    unfinishedGroup_->setTitle(QString::fromUtf8(kLoginLapsed));
    emit loginLapsed();
    ShowMessage(this, kLoginLapsed);
}

void UnfinishedOrderPage::OnCountdownTick() {
    // The client's clock: the one its requests are stamped with, and one that tests can move.
    const long long left = SecondsLeft(paymentDeadline_, client_.Now());
    if (left < 0) {
        unfinishedList_->clear();
        StopCountdown();
        return;
    }
    countdown_->setText(QString::fromStdString(CountdownText(left)));
    countdown_->setStyleSheet(left < kUrgentSeconds ? QStringLiteral("color: red;") : QString());
}

void UnfinishedOrderPage::StopCountdown() {
    countdownTimer_->stop();
    countdown_->setStyleSheet(QString());
}

void UnfinishedOrderPage::OnCancelClicked() {
    const QTreeWidgetItem* selected = unfinishedList_->currentItem();
    if (selected == nullptr || !selected->isSelected()) {
        ShowMessage(this, "请选择欲取消的订单！");
        return;
    }
    const std::string seq = selected->text(0).toStdString();
    cancelButton_->setEnabled(false);
    ServiceClient* client = &client_;
    const bool started = RunThenOnPage(
        this, [client, seq] { return client->CancelUnfinishedOrder(seq); },
        [this, seq](const StepResult& result) {
            cancelButton_->setEnabled(true);
            // A refusal or a missing answer changes nothing but is told.
            if (result.outcome == StepOutcome::kNoAnswer) {
                ShowMessage(this, "网络错误，取消订单失败，请稍后重试");
                return;
            }
            if (result.outcome == StepOutcome::kNotLoggedIn) {
                TellNotLoggedIn();
                return;
            }
            if (!result.Ok()) {
                ShowMessage(this, result.message);
                return;
            }
            ShowMessage(this, "订单：" + seq + " 取消成功");
            unfinishedList_->clear();
            StopCountdown();
            countdown_->setText(QStringLiteral("0秒"));
        });
    if (!started) cancelButton_->setEnabled(true);
}

void UnfinishedOrderPage::OnPayClicked() {
    // The selected order, or the one listed: the account has one unpaid order at a time.
    const QTreeWidgetItem* order = unfinishedList_->currentItem();
    if (order == nullptr) order = unfinishedList_->topLevelItem(0);
    if (order == nullptr) {
        ShowMessage(this, "没有待支付的订单！");
        return;
    }
    const std::string seq = order->text(0).toStdString();
    OpenServicePage(this, client_.Settings().serviceBase, client_.PaymentPageUrl(seq));
}

}  // namespace railgrab
