// The grab page's log box over days of grabbing, on the real widget: it keeps the last lines
// only, shows identity numbers masked, and hands every line, masked, to the daily files. Beside
// it, the proxy counts of a run in the timed start box. Both come the engine's way, through
// the window's host.
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <memory>
#include <string>
#include <vector>

#include "grab/grab_engine.h"
#include "service/service_client.h"
#include "ui/grab_page.h"
#include "ui/window_grab_host.h"

namespace railgrab {
namespace {

constexpr int kPatienceMs = 60000;

class LogBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        kept_.clear();
        // Nothing here talks to a service: no worker starts.
        client_ = std::make_shared<ServiceClient>(ServiceSettings{});
        host_ = std::make_shared<WindowGrabHost>();
        engine_ = std::make_shared<GrabEngine>(client_, host_);
        tabs_ = std::make_unique<QTabWidget>();
        new GrabPage(*engine_, *host_, *client_, QDate::currentDate(), 0, tabs_.get(),
                     [this](const std::string& line) { kept_.push_back(line); });
        log_ = tabs_->findChild<QPlainTextEdit*>(QStringLiteral("编辑框5"));
        QVERIFY(log_ != nullptr);
    }

    void cleanup() { tabs_.reset(); }

    void keepsTheLastLinesOnly() {
        constexpr int kWritten = GrabPage::kLogLines + 150;
        for (int i = 1; i <= kWritten; ++i) host_->AppendLog("第" + std::to_string(i) + "行\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(kept_.size()), kWritten, kPatienceMs);

        const QTextDocument* document = log_->document();
        // The last line's break opens an empty block of its own.
        QCOMPARE(document->blockCount() - 1, GrabPage::kLogLines);
        QVERIFY(document->lastBlock().text().isEmpty());
        QVERIFY2(document->firstBlock().text().endsWith(QStringLiteral(" 第151行")),
                 qPrintable(document->firstBlock().text()));
        QVERIFY(document->lastBlock().previous().text().endsWith(
            QString::fromStdString(" 第" + std::to_string(kWritten) + "行")));
        // The files get every line, the box's limit notwithstanding.
        QCOMPARE(kept_.front(), std::string("第1行\r\n"));
    }

    void showsAndHandsOnMaskedLines() {
        host_->AppendLog("购票人：张三，中国居民身份证[1](110101199001011234)\r\n");
        host_->AppendLog("购票成功!日期：2026-12-18,车次：G1234,购票人：张三\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(kept_.size()), 2, kPatienceMs);

        const QString shown = log_->toPlainText();
        QVERIFY2(!shown.contains(QStringLiteral("110101199001011234")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("中国居民身份证[1](**************1234)\n")),
                 qPrintable(shown));
        QVERIFY(
            shown.contains(QStringLiteral("购票成功!日期：2026-12-18,车次：G1234,购票人：张三")));
        QCOMPARE(kept_, (std::vector<std::string>{
                            "购票人：张三，中国居民身份证[1](**************1234)\r\n",
                            "购票成功!日期：2026-12-18,车次：G1234,购票人：张三\r\n"}));
    }

    void showsTheProxyCountsBesideTheTimedStart() {
        auto* box = tabs_->findChild<QGroupBox*>(QStringLiteral("分组框5"));
        auto* counts = tabs_->findChild<QLabel*>(QStringLiteral("代理计数标签"));
        QVERIFY(box != nullptr && counts != nullptr);
        host_->ShowProxyCounts(17, 3);
        QTRY_COMPARE_WITH_TIMEOUT(counts->text(), QStringLiteral("代理：17可用/3失效"),
                                  kPatienceMs);

        // Inside the box and over none of the timed start panel's controls (the box's picture
        // lies under all of them; the panel itself is only their frame).
        QCOMPARE(counts->parentWidget(), static_cast<QWidget*>(box));
        const QRect shown = counts->geometry();
        QVERIFY(box->rect().contains(shown));
        for (const QWidget* other : box->findChildren<QWidget*>()) {
            if (other == counts || other->objectName() == QStringLiteral("图片框2") ||
                !other->findChildren<QWidget*>().isEmpty()) {
                continue;
            }
            const QRect place(other->mapTo(box, QPoint(0, 0)), other->size());
            QVERIFY2(!place.intersects(shown), qPrintable(other->objectName()));
        }
    }

  private:
    std::shared_ptr<ServiceClient> client_;
    std::shared_ptr<WindowGrabHost> host_;
    std::shared_ptr<GrabEngine> engine_;
    std::unique_ptr<QTabWidget> tabs_;
    QPlainTextEdit* log_ = nullptr;
    std::vector<std::string> kept_;
};

}  // namespace
}  // namespace railgrab

QTEST_MAIN(railgrab::LogBoxTest)
#include "log_box_test.moc"
