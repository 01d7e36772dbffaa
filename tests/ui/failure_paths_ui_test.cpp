// Every window call's failure branch, driven as a person would, each with its message box (the
// program's real one, so a nested event loop) left open while further answers arrive: another
// call's answer, and the pool thread's late release of the failed call itself. Each failure is
// told exactly once, and what the window lists stays as it was.
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "simulator.h"
#include "ui/call_pool.h"
#include "ui/message_box.h"
#include "ui/unfinished_order_page.h"
#include "ui_harness.h"
#include "ui_scenario.h"

using namespace railgrab;
using namespace railgrab::testing;

namespace {

constexpr int kUnfinishedTab = 2;
constexpr int kFinishedTab = 3;

// How far the program is brought before the failing call.
enum class Stage { LoggedOut, LoggedIn, HoldingAnOrder };
// The person's step whose call fails.
enum class Step { LogIn, Query, LookUpOrder, CancelOrder, QueryHistory };

// What the window showed while a message box was open.
struct OpenBox {
    std::string text;
    QString ordersCaption;   // 分组框6
    int listedOrders = 0;    // 超级列表框3
    bool loginOpen = false;  // 超级按钮1 can be clicked
};

// Watches for the program's message boxes. While each is open it asks for the unfinished order
// (a tab switch, as a person would) and closes the box only once that answer has arrived, and a
// little later, so that answers and late reports land inside the box's event loop.
class BoxKeeper : public QObject {
  public:
    explicit BoxKeeper(MainWindow* window)
        : window_(window),
          tabs_(Control<QTabWidget>(window, "高级选择夹1")),
          lookups_(window->findChild<UnfinishedOrderPage*>(), &UnfinishedOrderPage::orderLookedUp) {
        connect(&poll_, &QTimer::timeout, this, &BoxKeeper::OnPoll);
        poll_.start(5);
    }

    const std::vector<OpenBox>& Boxes() const { return boxes_; }

  private:
    static constexpr char kLookupsBefore[] = "lookupsBefore";

    void OnPoll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        // Boxes live on the stack of ShowMessage, so a new one may have an old one's address:
        // each is marked when first seen.
        if (!box->property(kLookupsBefore).isValid()) {
            boxes_.push_back({box->text().toStdString(),
                              Control<QGroupBox>(window_, "分组框6")->title(),
                              Control<QTreeWidget>(window_, "超级列表框3")->topLevelItemCount(),
                              Control<QPushButton>(window_, "超级按钮1")->isEnabled()});
            box->setProperty(kLookupsBefore, lookups_.count());
            AskForTheOrderAgain();
            return;
        }
        if (lookups_.count() > box->property(kLookupsBefore).toInt() &&
            !box->property("closing").isValid()) {
            box->setProperty("closing", true);
            QTimer::singleShot(100, box, [box] { box->done(QMessageBox::Ok); });
        }
    }

    void AskForTheOrderAgain() {
        const int current = tabs_->currentIndex();
        if (current == kUnfinishedTab) {
            tabs_->setCurrentIndex(kFinishedTab);
            tabs_->setCurrentIndex(kUnfinishedTab);
        } else {
            tabs_->setCurrentIndex(kUnfinishedTab);
            tabs_->setCurrentIndex(current);
        }
    }

    MainWindow* window_;
    QTabWidget* tabs_;
    QSignalSpy lookups_;
    QTimer poll_;
    std::vector<OpenBox> boxes_;
};

void TakeStep(MainWindow* window, Step step) {
    auto* tabs = Control<QTabWidget>(window, "高级选择夹1");
    auto* orders = Control<QTreeWidget>(window, "超级列表框3");
    switch (step) {
        case Step::LogIn:
            SubmitLoginThroughWindow(window);
            return;
        case Step::Query:
            QueryThroughWindow(window, "北京南|VNP", "上海虹桥|AOH");
            return;
        case Step::LookUpOrder:
            tabs->setCurrentIndex(kFinishedTab);
            tabs->setCurrentIndex(kUnfinishedTab);
            return;
        case Step::CancelOrder:
            orders->setCurrentItem(orders->topLevelItem(0));
            QTest::mouseClick(Control<QPushButton>(window, "超级按钮7"), Qt::LeftButton);
            return;
        case Step::QueryHistory:
            tabs->setCurrentIndex(kFinishedTab);
            QTest::mouseClick(Control<QPushButton>(window, "超级按钮9"), Qt::LeftButton);
            return;
    }
}

}  // namespace

Q_DECLARE_METATYPE(Stage)
Q_DECLARE_METATYPE(Step)

class FailurePathsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase() { sim_.reset(); }
    void init();
    void cleanup();

    void eachFailureIsToldOnceWhileAnswersArrive_data();
    void eachFailureIsToldOnceWhileAnswersArrive();

  private:
    QTemporaryDir stateDir_;
    std::unique_ptr<railsim::Simulator> sim_;
};

void FailurePathsTest::initTestCase() {
    // Each row that needs an unpaid order buys its own, whatever the rows before it left.
    railsim::Scenario scenario = UiScenario();
    scenario.oneOpenOrderPerAccount = false;
    sim_ = StartUiSimulator(stateDir_, scenario);
    // The pool threads let go of their calls late, as on a loaded machine: each call's release
    // then comes while its delivery's message box is open.
    DelayCallReleasesForTesting(std::chrono::milliseconds(20));
}

void FailurePathsTest::init() {
    SetMessageSinkForTesting({});  // the real, modal box
}

void FailurePathsTest::cleanup() {
    sim_->ClearFaults();
    CaptureMessages();
}

void FailurePathsTest::eachFailureIsToldOnceWhileAnswersArrive_data() {
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("faultMessage");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("loginOpen");     // the login controls can be used while it is told
    QTest::addColumn<QString>("givenBack");  // the button locked for the call, or none

    const QString reset = QStringLiteral("reset");
    const QString lapsed = QStringLiteral("登录已失效，请重新登录");
    QTest::newRow("login") << Stage::LoggedOut << "/otn/login/loginAysnSuggest" << reset << ""
                           << Step::LogIn << "网络错误，请稍后重试" << true << "超级按钮3";
    QTest::newRow("captcha") << Stage::LoggedOut << "/otn/passcodeNew/checkRandCodeAnsyn"
                             << "message"
                             << "验证码不正确！" << Step::LogIn << "验证码错误!请重新输入" << true
                             << "超级按钮3";
    QTest::newRow("passengers") << Stage::LoggedOut << "/otn/confirmPassenger/getPassengerDTOs"
                                << reset << "" << Step::LogIn << "网络错误，乘车人加载失败" << false
                                << "";
    // A query that meets a reset on the kept connection goes again on a new one, unnoticed: its
    // answer is cut short instead.
    QTest::newRow("query") << Stage::LoggedIn << "/otn/leftTicket/queryZ"
                           << "truncate"
                           << "" << Step::Query << "网络错误，查询失败，请稍后重试" << false
                           << "超级按钮4";
    QTest::newRow("unfinished order, sent to the login page")
        << Stage::HoldingAnOrder << "/otn/queryOrder/queryMyOrderNoComplete"
        << "loginPage"
        << "" << Step::LookUpOrder << lapsed << true << "";
    QTest::newRow("unfinished order, not logged in")
        << Stage::HoldingAnOrder << "/otn/queryOrder/queryMyOrderNoComplete"
        << "message"
        << "用户未登录" << Step::LookUpOrder << lapsed << true << "";
    QTest::newRow("cancel, refused with a true status")
        << Stage::HoldingAnOrder << "/otn/queryOrder/cancelNoCompleteMyOrder"
        << "busy"
        << "" << Step::CancelOrder << "网络可能存在问题，请您重试一下！" << false << "超级按钮7";
    QTest::newRow("cancel, not logged in")
        << Stage::HoldingAnOrder << "/otn/queryOrder/cancelNoCompleteMyOrder"
        << "message"
        << "用户未登录" << Step::CancelOrder << lapsed << true << "超级按钮7";
    QTest::newRow("order history")
        << Stage::LoggedIn << "/otn/queryOrder/queryMyOrder" << reset << "" << Step::QueryHistory
        << "订单查询失败：网络错误，请稍后重试" << false << "超级按钮9";
}

void FailurePathsTest::eachFailureIsToldOnceWhileAnswersArrive() {
    QFETCH(Stage, stage);
    QFETCH(QString, path);
    QFETCH(QString, fault);
    QFETCH(QString, faultMessage);
    QFETCH(Step, step);
    QFETCH(QString, told);
    QFETCH(bool, loginOpen);
    QFETCH(QString, givenBack);

    auto program = StartedProgram(*sim_);
    MainWindow* window = program->window.get();
    BoxKeeper keeper(window);
    if (stage == Stage::LoggedIn) LogInThroughWindow(*program);
    auto* orders = Control<QTreeWidget>(window, "超级列表框3");
    auto* ordersCaption = Control<QGroupBox>(window, "分组框6");
    if (stage == Stage::HoldingAnOrder) {
        BuyThroughWindow(*program);
        // The purchase brings the order's page up and looks the order up.
        QTRY_COMPARE_WITH_TIMEOUT(orders->topLevelItemCount(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(ordersCaption->title(), QStringLiteral("当前未完成订单列表"),
                                  30000);
    }
    QVERIFY(keeper.Boxes().empty());

    sim_->InjectFault(path.toStdString(), {fault.toStdString(), 0, faultMessage.toStdString(), 1});
    TakeStep(window, step);
    QTRY_VERIFY_WITH_TIMEOUT(
        !keeper.Boxes().empty() && QApplication::activeModalWidget() == nullptr, 60000);
    if (!givenBack.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(
            Control<QPushButton>(window, givenBack.toUtf8().constData())->isEnabled(), 30000);
    }

    // Told once, whatever arrived while the box was open; an unpaid order stayed listed.
    QCOMPARE(keeper.Boxes().size(), std::size_t{1});
    const OpenBox& box = keeper.Boxes().front();
    QCOMPARE(QString::fromStdString(box.text), told);
    QCOMPARE(box.loginOpen, loginOpen);
    QCOMPARE(box.listedOrders, stage == Stage::HoldingAnOrder ? 1 : 0);
    if (step == Step::LookUpOrder) QCOMPARE(box.ordersCaption, told);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int code = 0;
    {
        FailurePathsTest test;
        code = QTest::qExec(&test, argc, argv);
    }  // the simulator and its proxies stop here
    // Workers may still be inside requests to the stopped service; end without waiting.
    std::fflush(nullptr);
    std::quick_exit(code);
}

#include "failure_paths_ui_test.moc"
