// Grab page: the task list, the start and stop buttons, the proxy controls and the log.
// The engine reads these controls through the host's copy, refreshed here on every change.
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>

#include "grab/grab_engine.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/window_grab_host.h"

namespace railgrab {

void MainWindow::AppendLog(const std::string& text) {
    // Log lines end in CR LF; the text box wants plain line feeds.
    QString line = QString::fromStdString(text);
    line.remove(QLatin1Char('\r'));
    log_->moveCursor(QTextCursor::End);
    log_->insertPlainText(line);
    log_->moveCursor(QTextCursor::End);
}

namespace {

// Each row carries an identity of its own, so that the engine's tasks stay tied to their row
// while rows above it come and go.
constexpr int kTaskKeyRole = Qt::UserRole;

std::uint64_t TaskKeyOf(const QTreeWidgetItem* item) {
    return item->data(0, kTaskKeyRole).toULongLong();
}

}  // namespace

void MainWindow::PublishGrabControls() {
    std::vector<GrabTaskRow> rows;
    for (int r = 0; r < grabList_->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = grabList_->topLevelItem(r);
        GrabTaskRow row{TaskKeyOf(item), {}};
        for (int c = 0; c < grabList_->columnCount(); ++c) {
            row.cells.push_back(item->text(c).toStdString());
        }
        rows.push_back(std::move(row));
    }
    host_.SetGrabRows(std::move(rows));
    host_.SetProxyControls(proxyCheck_->isChecked(), proxyCount_->text().toStdString());
    host_.SetBackTrainDate(
        todayReference_->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString());
}

void MainWindow::AppendGrabTask(const std::vector<std::string>& columns) {
    QStringList cells;
    for (const std::string& column : columns) cells << QString::fromStdString(column);
    auto* item = new QTreeWidgetItem(cells);
    item->setData(0, kTaskKeyRole, QVariant::fromValue<qulonglong>(++lastTaskKey_));
    grabList_->addTopLevelItem(item);
    PublishGrabControls();
}

void MainWindow::OnDeleteTaskClicked() {
    QTreeWidgetItem* selected = grabList_->currentItem();
    if (selected == nullptr || !selected->isSelected()) {
        ShowMessage(this, "请选择要删除的列表！");
        return;
    }
    const std::uint64_t key = TaskKeyOf(selected);
    if (engine_.TaskRunning(key)) {
        if (!AskToConfirm(this, "该任务正在抢票，确定删除并停止吗？")) return;
    }
    // Also stops workers that finished their query meanwhile and would order for a task the
    // user no longer wants.
    engine_.StopTask(key);
    delete selected;
    PublishGrabControls();
}

void MainWindow::OnStartClicked() {
    startButton_->setEnabled(false);
    engine_.StartGrabbing();
}

void MainWindow::OnStopClicked() {
    engine_.StopAllWorkers();
    // The stop click holds both buttons for a second without blocking the window thread,
    // so workers that post to the window are never held up by it.
    startButton_->setEnabled(false);
    stopButton_->setEnabled(false);
    QTimer::singleShot(timings_.stopWaitMs, this, [this] {
        startButton_->setEnabled(true);
        stopButton_->setEnabled(true);
    });
}

void MainWindow::OnProxyCheckClicked() {
    if (proxyCheck_->isChecked()) {
        const std::string message = ProxyCountMessage(proxyCount_->text().toStdString());
        if (!message.empty()) {
            ShowMessage(this, message);
            proxyCheck_->setChecked(false);
        }
    }
    PublishGrabControls();
}

}  // namespace railgrab
