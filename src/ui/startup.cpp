// Start-up of the main window: the cover stays until the proxy pool has arrived, and the
// title clock runs from the first second on.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include "service/service_client.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/run_then_on_page.h"
#include "ui/title_clock.h"

namespace railgrab {

void MainWindow::OnWindowCreated() {
    AppendLog("欢迎使用本软件，请多提意见！\r\n");
    ServiceClient* client = &client_;
    // The result is not needed: the start-up tick looks at the pool itself.
    RunThenOnPage(
        this, [client] { return client->FetchProxyList(); }, [](const std::string&) {});
    startupTimer_->start(timings_.startupTickMs);
}

void MainWindow::OnStartupTick() {
    ++startupTicks_;
    if (startupTicks_ == 2) startupStatus_->setText(QStringLiteral("加载IP代理数据。。。"));
    if (startupTicks_ == 3) startupStatus_->setText(QStringLiteral("数据加载完毕，启动中。。。"));
    if (startupTicks_ > 4 && client_.Proxies.Size() > 1) {
        for (QLabel* part : {releaseNotes_, coverTitle_, notice_, startupStatus_, portrait_}) {
            part->hide();
        }
        startupTimer_->stop();
        emit startupFinished();
    } else if (startupTicks_ > 10) {
        startupTimer_->stop();
        ShowMessage(this, "代理IP参数获取失败，重启软件！");
        close();
    }
}

void MainWindow::OnTitleClockTick() {
    setWindowTitle(QString::fromStdString(TitleClockText(CurrentLocalDateTime())));
}

}  // namespace railgrab
