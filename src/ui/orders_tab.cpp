// Orders pages: the unfinished order with its payment countdown and cancel, and the order
// query of the fourth page.
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "service/service_client.h"
#include "transport/date_time.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/order_record.h"
#include "ui/run_then_on_page.h"

namespace railgrab {
namespace {

// Copies the calendar day and nothing else; the other fields of the value keep their defaults.
// OnOrderQueryClicked uses it for both ends of the range.
std::string DateText(const QDate& date) {
    DateTimeValue value;
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    return FormatDateTime(value, 1, 1);
}

}  // namespace

// Each switch to the tab at index 2 sends a new lookup. The page locks nothing for it, so the
// return value of RunThenOnPage is ignored: if no thread starts, the list stays as it was.
void MainWindow::OnTabChanged(int index) {
    if (index != 2) return;
    ServiceClient* client = &client_;
    RunThenOnPage(
        this,
        [client] {
            // The status and the answer text travel back as one pair, because a pool call delivers
            // a single value.
            std::string answer;
            std::string result = client->QueryUnfinishedOrders(answer);
            return std::pair{std::move(result), std::move(answer)};
        },
        [this](const std::pair<std::string, std::string>& lookup) {
            ShowUnfinishedOrder(lookup.first, lookup.second);
        });
}

void MainWindow::ShowUnfinishedOrder(const std::string& result, const std::string& answer) {
    // A lookup that got no answer says nothing about the order: the one listed stays.
    if (result != "成功" && result != "无结果") return;
    // Several queries may be under way; each one's answer replaces the list.
    unfinishedList_->clear();
    // Having no order is a valid answer. It returns here, before a record is read or the countdown
    // started.
    if (result == "无结果") {
        unfinishedGroup_->setTitle(QStringLiteral("未查询到订单信息"));
        return;
    }
    const OrderRecord order = ReadOrderRecord(answer);
    QStringList cells;
    // OnCancelOrderClicked takes the text of column 0 as the order to cancel, so the cell order of
    // OrderRowCells matters there too.
    for (const std::string& cell : OrderRowCells(order)) cells << QString::fromStdString(cell);
    unfinishedList_->addTopLevelItem(new QTreeWidgetItem(cells));
    {
        const std::lock_guard lock(deadlineMutex_);
        paymentDeadline_ = order.lose_time;
    }
    // Starting a timer that already runs restarts it, so repeated lookups do not stack up ticks.
    // The first tick comes a second later.
    countdownTimer_->start(1000);
}

// Works out the time left from the clock on each tick instead of counting down, so a late tick
// causes no drift. The deadline is copied out to keep the lock short.
void MainWindow::OnCountdownTick() {
    std::string deadline;
    {
        const std::lock_guard lock(deadlineMutex_);
        deadline = paymentDeadline_;
    }
    const long long left = SecondsLeft(deadline, std::chrono::system_clock::now());
    // Zero seconds are still shown; the list is cleared and the timer stopped from -1 on.
    if (left < 0) {
        unfinishedList_->clear();
        countdownTimer_->stop();
        return;
    }
    countdown_->setText(QString::fromStdString(CountdownText(left)));
}

void MainWindow::OnCancelOrderClicked() {
    const QTreeWidgetItem* selected = unfinishedList_->currentItem();
    // In a tree widget an item can be current without being selected, so both are checked.
    if (selected == nullptr || !selected->isSelected()) {
        ShowMessage(this, "请选择欲取消的订单！");
        return;
    }
    // Copied before the call starts, since a lookup that returns meanwhile clears the list and
    // deletes the item.
    const std::string seq = selected->text(0).toStdString();
    cancelButton_->setEnabled(false);
    ServiceClient* client = &client_;
    const bool started = RunThenOnPage(
        this, [client, seq] { return client->CancelUnfinishedOrder(seq); },
        [this, seq](const std::string& result) {
            cancelButton_->setEnabled(true);
            if (result != "成功") return;  // a refusal changes nothing
            ShowMessage(this, "订单：" + seq + " 取消成功");
            // The page is brought up to date without a new lookup. The timer stops before the text
            // is set, so no later tick writes over it.
            unfinishedList_->clear();
            countdownTimer_->stop();
            countdown_->setText(QStringLiteral("0秒"));
        });
    // The delivery above does not run when no thread started, so the button is released here.
    if (!started) cancelButton_->setEnabled(true);
}

void MainWindow::OnPayClicked() {
    paymentGroup_->show();
}

void MainWindow::OnOrderQueryClicked() {
    const std::string start = DateText(startDate_->date());
    const std::string end = DateText(endDate_->date());
    ServiceClient* client = &client_;
    // The answer is not shown: the finished-order list has no reading of it yet.
    RunThenOnPage(
        this, [client, start, end] { return client->QueryOrders(start, end); },
        [](const std::string&) {});
}

}  // namespace railgrab
