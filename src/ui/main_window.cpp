#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

#include "grab/grab_engine.h"
#include "notify/notify_texts.h"
#include "service/service_client.h"
#include "ui/about_box.h"
#include "ui/away_notifier.h"
#include "ui/captcha_panel.h"
#include "ui/contact_list.h"
#include "ui/desktop_notifier.h"
#include "ui/finished_order_page.h"
#include "ui/grab_page.h"
#include "ui/login_panel.h"
#include "ui/message_box.h"
#include "ui/notice_texts.h"
#include "ui/notify_settings_dialog.h"
#include "ui/order_setup_window.h"
#include "ui/query_page.h"
#include "ui/startup_cover.h"
#include "ui/title_clock.h"
#include "ui/unfinished_order_page.h"
#include "ui/widget_placing.h"
#include "ui/window_grab_host.h"

namespace railgrab {
namespace {

constexpr QSize kStartSize(1107, 542);

}  // namespace

MainWindow::MainWindow(ServiceClient& client, GrabEngine& engine, WindowGrabHost& host,
                       UiTimings timings, LogLineKeeper keepLogLine)
    : engine_(engine), host_(host) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Tiellen购票软件 当前版本：V2.0"));
    setGeometry(50, 50, kStartSize.width(), kStartSize.height());
    // The controls have their places from the window definition: the window grows from its
    // starting size, never below it.
    setMinimumSize(kStartSize);

    const QDateTime created = QDateTime::currentDateTime();
    loginPanel_ = new LoginPanel(client, this);
    contacts_ = new ContactList(client, loginPanel_);
    tabs_ = Place<QTabWidget>(this, "高级选择夹1", 280, 16, 824, 496);
    // The tab bar's row right of the tabs is the one free place of the window that stays in
    // view on every page; the pages keep their places, since their canvases follow the tab
    // control and not the page area.
    // 通知设置 takes the corner's right end, 关于 stands left of it.
    auto* corner = new QWidget(tabs_);
    corner->setObjectName(QStringLiteral("tabCornerButtons"));
    auto* cornerRow = new QHBoxLayout(corner);
    cornerRow->setContentsMargins(0, 0, 0, 0);
    cornerRow->setSpacing(0);
    aboutButton_ = new QToolButton(corner);
    aboutButton_->setObjectName(QStringLiteral("关于"));
    aboutButton_->setText(QStringLiteral("关于"));
    aboutButton_->setAutoRaise(true);
    notifyButton_ = new QToolButton(corner);
    notifyButton_->setObjectName(QStringLiteral("通知设置按钮"));
    notifyButton_->setText(QStringLiteral("通知设置"));
    notifyButton_->setAutoRaise(true);
    cornerRow->addWidget(aboutButton_);
    cornerRow->addWidget(notifyButton_);
    tabs_->setCornerWidget(corner, Qt::TopRightCorner);
    queryPage_ = new QueryPage(client, created.date(), tabs_);
    grabPage_ = new GrabPage(engine, host, client, created.date(), timings.stopWaitMs, tabs_,
                             std::move(keepLogLine));
    unfinishedPage_ = new UnfinishedOrderPage(client, tabs_);
    new FinishedOrderPage(client, tabs_);                // owned by its tab; nothing to connect
    captcha_ = new CaptchaPanel(client, timings, this);  // lies over the tab control
    // A hidden control of the window definition: the moment the window was created, which
    // the pages were given as today.
    auto* todayReference = Place<QDateTimeEdit>(this, "日期框2", 696, 0, 80, 16);
    todayReference->setDateTime(created);
    todayReference->hide();
    titleClock_ = NamedTimer(this, "时钟1");
    titleClock_->start(1000);
    cover_ = new StartupCover(client, timings.startupTickMs, this);  // last, so it lies on top
    anchors_.Capture(this);

    notifier_ = new DesktopNotifier(this);
    // The outbox's lines go to the grab log and, for the last ones at the program's end when
    // the log is no longer in view, to standard error.
    away_ = new AwayNotifier(
        client.Settings().transport,
        [host = &host_](const std::string& line) {
            host->AppendLog(line);
            std::fprintf(stderr, "railgrab: %s", line.c_str());
        },
        timings.notify, this);

    ConnectPages();
    host_.AttachWindow(this, {[this](const PurchaseReport& report) { OnPurchaseReported(report); },
                              [this] { OnSessionExpired(); },
                              [this](std::chrono::system_clock::time_point opening) {
                                  OnTimedStartLaunched(opening);
                              }});
    grabPage_->AppendLog("欢迎使用本软件，请多提意见！\r\n");
    cover_->Start();
}

MainWindow::~MainWindow() {
    host_.DetachWindow();
}

void MainWindow::ConnectPages() {
    connect(titleClock_, &QTimer::timeout, this, &MainWindow::OnTitleClockTick);
    connect(cover_, &StartupCover::finished, this, &MainWindow::startupFinished);
    connect(cover_, &StartupCover::failed, this, &QWidget::close);

    connect(loginPanel_, &LoginPanel::captchaWanted, captcha_, &CaptchaPanel::Open);
    connect(captcha_, &CaptchaPanel::opened, loginPanel_, &LoginPanel::OnCaptchaOpened);
    connect(captcha_, &CaptchaPanel::answerPicked, loginPanel_, &LoginPanel::LogIn);
    connect(loginPanel_, &LoginPanel::loginAnswered, captcha_, &CaptchaPanel::TakeLoginAnswer);
    connect(loginPanel_, &LoginPanel::loggedIn, contacts_, &ContactList::Load);

    connect(queryPage_, &QueryPage::orderSetupWanted, this, &MainWindow::OpenOrderSetup);
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::OnTabChanged);
    connect(aboutButton_, &QToolButton::clicked, this, &MainWindow::OpenAboutBox);
    connect(notifyButton_, &QToolButton::clicked, this, &MainWindow::OpenNotifySettings);
    connect(away_, &AwayNotifier::settingsChanged, this, &MainWindow::stateChanged);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &MainWindow::OpenAboutBox);

    connect(grabPage_, &GrabPage::tasksChanged, this, &MainWindow::stateChanged);
    connect(queryPage_, &QueryPage::queried, this, &MainWindow::stateChanged);
    connect(unfinishedPage_, &UnfinishedOrderPage::orderLookedUp, this,
            &MainWindow::OnOrderLookedUp);
    connect(unfinishedPage_, &UnfinishedOrderPage::loginLapsed, loginPanel_, &LoginPanel::Reopen);
}

SavedWindowState MainWindow::SavedState() const {
    return {grabPage_->SavedTasks(), queryPage_->LastQuery(), away_->KeptSettings()};
}

void MainWindow::RestoreState(const SavedWindowState& state) {
    grabPage_->RestoreTasks(state.grabList);
    if (state.lastQuery) queryPage_->RestoreQuery(*state.lastQuery);
    away_->Restore(state.notify);
}

void MainWindow::OpenAboutBox() {
    (new AboutBox(this))->open();
}

void MainWindow::OpenNotifySettings() {
    auto* dialog = new NotifySettingsDialog(this, away_->Settings(), away_->Transport(),
                                            away_->KeyringReached());
    connect(dialog, &NotifySettingsDialog::settingsSaved, away_, &AwayNotifier::Apply);
    dialog->open();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    anchors_.Apply(size() - kStartSize);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    std::string question;
    if (engine_.RunningWorkers() > 0) {
        question = "正在抢票，确定停止抢票并退出吗？";
    } else if (engine_.TimedStartWaiting()) {
        question = "定时抢票正在等待开抢，确定取消并退出吗？";
    } else if (unfinishedPage_->ListsOrder()) {
        question = "还有未支付的订单，确定退出吗？";
    }
    if (!question.empty() && !AskToConfirm(this, question)) {
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindow::OnTitleClockTick() {
    setWindowTitle(QString::fromStdString(TitleClockText(CurrentLocalDateTime())));
}

void MainWindow::OnTabChanged(int index) {
    if (tabs_->widget(index) == unfinishedPage_->parentWidget()) unfinishedPage_->LookUp();
}

void MainWindow::OnPurchaseReported(const PurchaseReport& report) {
    // An order waits for its payment about 30 minutes: every sign at once, wherever the user
    // is looking, and the page that shows the order and its countdown. The notification waits
    // for that page's lookup, which knows the order's own deadline.
    unnotified_.push_back(report);
    grabPage_->NoteOrderOutcome();
    notifier_->PlayChime();
    QApplication::alert(this);
    raise();
    activateWindow();
    QWidget* unfinishedTab = unfinishedPage_->parentWidget();
    if (tabs_->currentWidget() == unfinishedTab) {
        unfinishedPage_->LookUp();
    } else {
        tabs_->setCurrentWidget(unfinishedTab);  // looks the order up
    }
}

void MainWindow::OnOrderLookedUp(const QString& paymentDeadline, const QString& orderNumber) {
    for (const PurchaseReport& report : unnotified_) {
        const NoticeText notice = PurchaseNotice(report, paymentDeadline.toStdString());
        notifier_->Notify(notice.summary, notice.body);
        away_->Tell(PurchaseMessage({report.trainCode, report.trainDate, report.passengerNames,
                                     orderNumber.toStdString(), paymentDeadline.toStdString(),
                                     report.succeeded}));
    }
    unnotified_.clear();
}

void MainWindow::OnSessionExpired() {
    // The engine has logged the line; the workers poll on and order with the next login.
    const NoticeText notice = SessionExpiredNotice();
    notifier_->Notify(notice.summary, notice.body);
    away_->Tell(LoginLapsedMessage());
    QApplication::alert(this);
    loginPanel_->Reopen();
}

void MainWindow::OnTimedStartLaunched(std::chrono::system_clock::time_point opening) {
    away_->Tell(TimedStartMessage(opening));
}

void MainWindow::OpenOrderSetup(const OrderSetupInput& train) {
    if (!loginPanel_->LoggedIn()) {
        ShowMessage(this, "请先登录Tiellen帐号！");
        return;
    }
    OrderSetupInput input = train;
    input.passengers = contacts_->Passengers();
    input.findIdentity = [contacts = contacts_](const std::string& name) {
        return contacts->IdentityOf(name);
    };
    auto* window = new OrderSetupWindow(this, std::move(input));
    connect(window, &OrderSetupWindow::taskConfirmed, this, [this](const TripTask& task) {
        grabPage_->AppendTask(task);
        tabs_->setCurrentWidget(grabPage_->parentWidget());
    });
    window->open();
}

}  // namespace railgrab
