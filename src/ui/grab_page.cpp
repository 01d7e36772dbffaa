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

void MainWindow::PublishGrabControls() {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < grabList_->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = grabList_->topLevelItem(r);
        std::vector<std::string> cells;
        for (int c = 0; c < grabList_->columnCount(); ++c) {
            cells.push_back(item->text(c).toStdString());
        }
        rows.push_back(std::move(cells));
    }
    host_.SetGrabRows(std::move(rows));
    host_.SetProxyControls(proxyCheck_->isChecked(), proxyCount_->text().toStdString());
    host_.SetBackTrainDate(
        todayReference_->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString());
}

void MainWindow::AppendGrabTask(const std::vector<std::string>& columns) {
    QStringList cells;
    for (const std::string& column : columns) cells << QString::fromStdString(column);
    grabList_->addTopLevelItem(new QTreeWidgetItem(cells));
    PublishGrabControls();
}

void MainWindow::OnDeleteTaskClicked() {
    QTreeWidgetItem* selected = grabList_->currentItem();
    if (selected == nullptr || !selected->isSelected()) {
        ShowMessage(this, "请选择要删除的列表！");
        return;
    }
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
