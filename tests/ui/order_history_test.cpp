// Paying an order and the order history, driven as a person would: a bought order is paid
// through the service's payment page, leaves 未完成订单 and shows in 已完成订单's list.
#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <cstdlib>
#include <memory>

#include "app/program.h"
#include "transport/web_request.h"
#include "ui/message_box.h"
#include "ui/service_page_opener.h"
#include "ui_scenario.h"

using namespace railgrab;
using namespace railgrab::testing;

namespace {

// What a browser sends: no cookies of the program, a browser's user agent.
WebAnswer BrowserRequest(const railsim::Simulator& sim, const std::string& url,
                         const std::string& form) {
    WebRequestArgs args;
    args.url = url;
    args.method = form.empty() ? "GET" : "POST";
    args.body = form;
    return SendWebRequest(args, TransportConfig{sim.CaFile()});
}

}  // namespace

class OrderHistoryTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase() { sim_.reset(); }
    void init() { TakeMessages(); }
    void cleanup() {
        SetQuestionAnswerForTesting({});
        SetBrowserForTesting({});
    }

    void paidOrderMovesToHistory();
    void paymentPageOnlyUnderTheServiceBase_data();
    void paymentPageOnlyUnderTheServiceBase();

  private:
    QTemporaryDir stateDir_;
    std::unique_ptr<railsim::Simulator> sim_;
};

void OrderHistoryTest::initTestCase() {
    sim_ = StartUiSimulator(stateDir_);
}

void OrderHistoryTest::paidOrderMovesToHistory() {
    auto program = StartedProgram(*sim_);
    MainWindow* window = program->window.get();
    BuyThroughWindow(*program);
    QVERIFY(TakeMessages().empty());
    auto* tabs = Control<QTabWidget>(window, "高级选择夹1");
    tabs->setCurrentIndex(2);
    auto* unfinished = Control<QTreeWidget>(window, "超级列表框3");
    QTRY_COMPARE_WITH_TIMEOUT(unfinished->topLevelItemCount(), 1, kPatienceMs);
    const std::string seq = unfinished->topLevelItem(0)->text(0).toStdString();
    QVERIFY(!seq.empty());

    // An unpaid order: closing asks first, and a no keeps the window.
    std::vector<std::string> questions;
    SetQuestionAnswerForTesting([&](const std::string& question) {
        questions.push_back(question);
        return false;
    });
    QVERIFY(!window->close());
    QCOMPARE(questions, std::vector<std::string>{"还有未支付的订单，确定退出吗？"});
    QVERIFY(window->isVisible());

    // 支付订单 hands the order's payment page to the browser.
    std::vector<QUrl> opened;
    SetBrowserForTesting([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    QTest::mouseClick(Control<QPushButton>(window, "超级按钮8"), Qt::LeftButton);
    QCOMPARE(opened.size(), std::size_t{1});
    const std::string url = opened[0].toString().toStdString();
    QCOMPARE(url, sim_->ServiceBase() + "/otn/payOrder/init?sequence_no=" + seq);
    // The browser's page is where the payment is made: no payment-kind group besides it.
    QVERIFY(!Control<QGroupBox>(window, "分组框7")->isVisible());
    QVERIFY(TakeMessages().empty());

    // The person pays in the browser: the page shows the order and its button's form.
    const WebAnswer page = BrowserRequest(*sim_, url, "");
    QVERIFY(page.answered);
    QVERIFY(page.body.find(seq) != std::string::npos);
    QVERIFY(page.body.find("action=\"/otn/payOrder/paySubmit\"") != std::string::npos);
    SavePage(page.body, "sim-payment-page");
    const WebAnswer paid = BrowserRequest(*sim_, sim_->ServiceBase() + "/otn/payOrder/paySubmit",
                                          "sequence_no=" + seq);
    QVERIFY(paid.answered);
    QVERIFY(paid.body.find("支付成功") != std::string::npos);

    // Back in the program: the order has left 未完成订单 and closing no longer asks.
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(2);
    QTRY_COMPARE_WITH_TIMEOUT(unfinished->topLevelItemCount(), 0, kPatienceMs);

    tabs->setCurrentIndex(3);
    auto* history = Control<QTreeWidget>(window, "超级列表框4");
    auto* query = Control<QPushButton>(window, "超级按钮9");
    Control<QDateEdit>(window, "日期框3")->setDate(QDate::currentDate().addDays(-1));
    Control<QDateEdit>(window, "日期框4")->setDate(QDate::currentDate().addDays(1));
    QTest::mouseClick(query, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(history->topLevelItemCount(), 1, kPatienceMs);
    const QTreeWidgetItem* row = history->topLevelItem(0);
    QCOMPARE(row->text(0).toStdString(), seq);
    QCOMPARE(row->text(2), QStringLiteral("G5"));
    QCOMPARE(row->text(3), QString::fromStdString(UiTravelDateText()) + QStringLiteral(" 09:00"));
    QCOMPARE(row->text(4), QStringLiteral("北京南"));
    QCOMPARE(row->text(5), QStringLiteral("上海虹桥"));
    QCOMPARE(row->text(6), QStringLiteral("李秀英"));
    QVERIFY(row->text(7).startsWith(QStringLiteral("二等座(")));
    QVERIFY(!row->text(8).isEmpty());
    QCOMPARE(row->text(9), QStringLiteral("已支付"));
    QVERIFY(TakeMessages().empty());
    SaveShot(window, "ui-order-history");

    // No answer: the list stays and the user is told.
    railsim::Fault reset;
    reset.kind = "reset";
    reset.count = 1;
    sim_->InjectFault("/otn/queryOrder/queryMyOrder", reset);
    QTest::mouseClick(query, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(PendingMessages() > 0 && query->isEnabled(), kPatienceMs);
    QCOMPARE(TakeMessages(), std::vector<std::string>{"订单查询失败：网络错误，请稍后重试"});
    QCOMPARE(history->topLevelItemCount(), 1);

    questions.clear();
    SetQuestionAnswerForTesting({});
    QVERIFY(window->close());
}

void OrderHistoryTest::paymentPageOnlyUnderTheServiceBase_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    QTest::newRow("the service's page")
        << "https://127.0.0.1:18443/otn/payOrder/init?sequence_no=E1" << true;
    QTest::newRow("another host") << "https://127.0.0.2:18443/otn/payOrder/init" << false;
    QTest::newRow("another port") << "https://127.0.0.1:1/otn/payOrder/init" << false;
    QTest::newRow("plain http") << "http://127.0.0.1:18443/otn/payOrder/init" << false;
    QTest::newRow("a file") << "file:///etc/passwd" << false;
    QTest::newRow("a user part") << "https://x@127.0.0.1:18443/otn/payOrder/init" << false;
}

void OrderHistoryTest::paymentPageOnlyUnderTheServiceBase() {
    QFETCH(QString, url);
    QFETCH(bool, opens);
    int browsed = 0;
    SetBrowserForTesting([&](const QUrl&) {
        ++browsed;
        return true;
    });
    QCOMPARE(OpenServicePage(nullptr, "https://127.0.0.1:18443", url.toStdString()), opens);
    QCOMPARE(browsed, opens ? 1 : 0);
    QCOMPARE(TakeMessages().size(), opens ? std::size_t{0} : std::size_t{1});
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    UseCjkFont(app);
    int code = 0;
    {
        OrderHistoryTest test;
        code = QTest::qExec(&test, argc, argv);
    }
    // Workers may still be inside requests to the stopped service; end without waiting.
    std::fflush(nullptr);
    std::quick_exit(code);
}

#include "order_history_test.moc"
