#include "ui/grab_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>

#include "grab/grab_engine.h"
#include "grab/identity_masking.h"
#include "grab/timed_start.h"
#include "transport/date_time.h"
#include "ui/key_action.h"
#include "ui/message_box.h"
#include "ui/task_cells.h"
#include "ui/timed_start_panel.h"
#include "ui/widget_placing.h"
#include "ui/window_grab_host.h"
#include "ui/wrapped_text_button.h"

namespace railgrab {
namespace {

// Each row carries an identity of its own, so that the engine's tasks stay tied to their row
// while rows above it come and go.
constexpr int kTaskKeyRole = Qt::UserRole;
// A kept task whose day has gone: shown, kept, never grabbed.
constexpr int kExpiredRole = Qt::UserRole + 1;
constexpr int kStatusColumn = 8;  // 状态

std::uint64_t TaskKeyOf(const QTreeWidgetItem* item) {
    return item->data(0, kTaskKeyRole).toULongLong();
}

bool DayGone(const std::string& date, QDate today) {
    const QDate day = QDate::fromString(QString::fromStdString(date), QStringLiteral("yyyy-MM-dd"));
    return day.isValid() && day < today;
}

// A trip whose every date has gone can no longer be bought.
bool AllDaysGone(const TripTask& task, QDate today) {
    return std::ranges::all_of(task.travelDates,
                               [today](const std::string& date) { return DayGone(date, today); });
}

}  // namespace

GrabPage::GrabPage(GrabEngine& engine, WindowGrabHost& host, ServiceClient& client, QDate today,
                   int stopWaitMs, QTabWidget* tabs, LogLineKeeper keepLogLine)
    : QWidget(AddCanvasTab(tabs, " 车票预定 ", "这里进行车票购买操作")),
      engine_(engine),
      host_(host),
      today_(today),
      stopWaitMs_(stopWaitMs),
      keepLogLine_(std::move(keepLogLine)) {
    setObjectName(QStringLiteral("GrabPage"));
    AlignCanvas(tabs, this);
    auto* tasks = PlaceGroup(this, "分组框3", 22, 32, 720, 240, "当前抢票列表");
    const int listTop = BelowTitle(tasks);
    grabList_ = Place<QTreeWidget>(tasks, "超级列表框2", 0, listTop, 720, 240 - listTop);
    SetUpReportColumns(grabList_, {{"车次", 60},
                                   {"出发站", 65},
                                   {"到达站", 65},
                                   {"出发日期", 80},
                                   {"乘车人", 80},
                                   {"乘客类型", 70},
                                   {"证件号码", 80},
                                   {"座位类型", 90},
                                   {"状态", 50}});
    // The status is the one column whose text grows (a failure with the service's message):
    // it takes whatever width the list has left, and more as the window grows.
    grabList_->header()->setStretchLastSection(true);
    deleteTaskButton_ = Place<WrappedTextButton>(this, "超级按钮10", 760, 120, 40, 56);
    deleteTaskButton_->setText(QString::fromUtf8("删除列表"));
    auto* logGroup = PlaceGroup(this, "分组框4", 22, 273, 352, 223, "抢票信息记录");
    // The log lies on the page over its group, below the group's title, down to its bottom.
    const int logTop = logGroup->y() + BelowTitle(logGroup);
    log_ = Place<QPlainTextEdit>(this, "编辑框5", 24, logTop, 214, 495 - logTop);
    log_->setReadOnly(true);
    // A grab left running for days writes without end; the oldest lines go first. Every line
    // ends in a line break, which opens one more (empty) block after the last line.
    log_->setMaximumBlockCount(kLogLines + 1);
    startButton_ = PlaceButton(this, "超级按钮5", 240, 300, 89, 32, "开始抢票");
    stopButton_ = PlaceButton(this, "超级按钮6", 240, 347, 89, 32, "停止抢票");
    proxyCheck_ = Place<QCheckBox>(logGroup, "选择框1", 234, 135, 104, 32);
    proxyCheck_->setText(QStringLiteral("开启代理抢票"));
    WidenToText(proxyCheck_);
    proxyCount_ = Place<QLineEdit>(logGroup, "编辑框6", 218, 115, 40, 24);
    proxyCount_->setText(QStringLiteral("20"));
    PlaceLabel(logGroup, "透明标签24", 262, 115, 48, 24, "IP数量");
    attemptLabel_ = PlaceLabel(logGroup, "透明标签20", 223, 165, 119, 23, "尝试次数：");
    PlaceLabel(logGroup, "透明标签21", 223, 191, 48, 24, "已刷票：");
    PlaceLabel(logGroup, "透明标签22", 273, 191, 57, 24, "0");
    PlaceLabel(logGroup, "透明标签23", 335, 186, 24, 32, "秒");
    // The refresh counter's timer is part of the window but never started: the pool is
    // downloaded once at start-up.
    NamedTimer(logGroup, "时钟4");
    auto* timedGroup = PlaceGroup(this, "分组框5", 398, 274, 344, 222, "定时开抢");
    auto* picture = Place<QLabel>(timedGroup, "图片框2", 0, 14, 344, 208);
    picture->setScaledContents(true);
    timedStart_ = new TimedStartPanel(client, timedGroup);
    // Below the timed start panel: how the proxies of a run hold up.
    proxyCounts_ = PlaceLabel(timedGroup, "代理计数标签", 12, 130, 320, 24, "代理：--");

    connect(deleteTaskButton_, &QPushButton::clicked, this, &GrabPage::OnDeleteTaskClicked);
    OnKeys(grabList_, {Qt::Key_Delete}, [this] { OnDeleteTaskClicked(); });
    connect(startButton_, &QPushButton::clicked, this, &GrabPage::OnStartClicked);
    connect(stopButton_, &QPushButton::clicked, this, &GrabPage::OnStopClicked);
    connect(proxyCheck_, &QCheckBox::clicked, this, &GrabPage::OnProxyCheckClicked);
    connect(proxyCount_, &QLineEdit::textChanged, this, &GrabPage::PublishGrabControls);
    connect(proxyCheck_, &QCheckBox::toggled, this, &GrabPage::PublishGrabControls);
    connect(proxyCount_, &QLineEdit::textChanged, this, &GrabPage::tasksChanged);
    connect(proxyCheck_, &QCheckBox::toggled, this, &GrabPage::tasksChanged);
    host_.Attach(this,
                 {[this](const std::string& line) {
                      // A line may tell of the opening ahead of the tick due at it.
                      timedStart_->ShowCountdown();
                      AppendLog(line);
                  },
                  [this](std::int64_t count) { ShowAttemptCount(count); },
                  [this] {
                      startButton_->setEnabled(true);
                      timedStart_->EndRun();
                  },
                  [this](std::uint64_t key, const std::string& text) { ShowTaskStatus(key, text); },
                  [this](int working, int failed) { ShowProxyCounts(working, failed); }});
    PublishGrabControls();
}

GrabPage::~GrabPage() {
    host_.Detach();
}

void GrabPage::AppendLog(const std::string& text) {
    // The box shows what the file keeps: a look over the user's shoulder or a screenshot gets
    // no more identity number than the file does.
    const std::string masked = MaskIdentityNumbers(text);
    if (keepLogLine_) keepLogLine_(masked);
    // Log lines end in CR LF; the text box wants plain line feeds. Each line carries the time
    // it reached the window, whoever wrote it.
    QString line =
        QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + QString::fromStdString(masked);
    line.remove(QLatin1Char('\r'));
    log_->moveCursor(QTextCursor::End);
    log_->insertPlainText(line);
    log_->moveCursor(QTextCursor::End);
}

void GrabPage::NoteOrderOutcome() {
    timedStart_->NoteOrderOutcome();
}

void GrabPage::ShowAttemptCount(std::int64_t count) {
    // Show the counter as it stands now, so the label never goes backwards when updates
    // arrive out of order.
    const auto now = std::max(count, engine_.AttemptCount());
    attemptLabel_->setText(QStringLiteral("尝试次数：") + QString::number(now));
}

void GrabPage::ShowProxyCounts(int working, int failed) {
    proxyCounts_->setText(QStringLiteral("代理：%1可用/%2失效").arg(working).arg(failed));
}

void GrabPage::ShowTaskStatus(std::uint64_t key, const std::string& text) {
    for (int r = 0; r < grabList_->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = grabList_->topLevelItem(r);
        if (TaskKeyOf(item) == key) {
            item->setText(kStatusColumn, QString::fromStdString(text));
            return;
        }
    }
}

void GrabPage::PublishGrabControls() {
    host_.SetProxyControls(proxyCheck_->isChecked(), proxyCount_->text().toStdString());
    host_.SetBackTrainDate(today_.toString(QStringLiteral("yyyy-MM-dd")).toStdString());
}

QTreeWidgetItem* GrabPage::AddTaskRow(const TripTask& task) {
    auto* item = new QTreeWidgetItem(TaskCells(task));
    // The cells show a trip shortened; the tooltip tells it whole.
    const QString tip = TaskToolTip(task);
    for (int c = 0; c <= kStatusColumn; ++c) item->setToolTip(c, tip);
    item->setData(0, kTaskKeyRole, QVariant::fromValue<qulonglong>(++lastTaskKey_));
    tasks_[lastTaskKey_] = task;
    grabList_->addTopLevelItem(item);
    return item;
}

void GrabPage::AppendTask(const TripTask& task) {
    AddTaskRow(task);
    emit tasksChanged();
}

SavedGrabList GrabPage::SavedTasks() const {
    SavedGrabList saved;
    for (int r = 0; r < grabList_->topLevelItemCount(); ++r) {
        saved.tasks.push_back(tasks_.at(TaskKeyOf(grabList_->topLevelItem(r))));
    }
    saved.proxyOn = proxyCheck_->isChecked();
    saved.proxyCount = proxyCount_->text().toStdString();
    return saved;
}

void GrabPage::RestoreTasks(const SavedGrabList& saved) {
    {
        // Restoring is not a change to keep: the signals would write back what was just read.
        const QSignalBlocker blockTasks(this);
        for (const TripTask& task : saved.tasks) {
            QTreeWidgetItem* item = AddTaskRow(task);
            if (!task.travelDates.empty() && AllDaysGone(task, today_)) {
                item->setData(0, kExpiredRole, true);
                item->setText(kStatusColumn, QStringLiteral("已过期"));
            }
        }
        proxyCount_->setText(QString::fromStdString(saved.proxyCount));
        proxyCheck_->setChecked(saved.proxyOn);
    }
    PublishGrabControls();
}

std::vector<KeyedTripTask> GrabPage::TasksToGrab() const {
    std::vector<KeyedTripTask> tasks;
    for (int r = 0; r < grabList_->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = grabList_->topLevelItem(r);
        if (item->data(0, kExpiredRole).toBool()) continue;  // the engine never sees it
        const std::uint64_t key = TaskKeyOf(item);
        TripTask task = tasks_.at(key);
        // A kept trip may have dates gone by since: the rest are still worth grabbing.
        std::erase_if(task.travelDates,
                      [this](const std::string& date) { return DayGone(date, today_); });
        tasks.push_back({key, std::move(task)});
    }
    return tasks;
}

void GrabPage::OnDeleteTaskClicked() {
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
    tasks_.erase(key);
    delete selected;
    emit tasksChanged();
}

void GrabPage::OnStartClicked() {
    if (!timedStart_->TimedStartOn()) {
        startButton_->setEnabled(false);
        engine_.StartGrabbing(TasksToGrab());
        return;
    }
    const std::optional<TimedStartPanel::Plan> plan = timedStart_->NextPlan();
    if (!plan) {
        ShowMessage(this, "服务器时间尚未测得，请稍候再开始定时抢票");
        return;
    }
    if (plan->justPassed) {
        // The user may well have meant the opening just gone, not tomorrow's: asked, never
        // moved a day on in silence.
        if (!AskToConfirm(this, "开抢时间已过，是否立即开始抢票？")) return;
        startButton_->setEnabled(false);
        timedStart_->Arm(*plan->justPassed);
        engine_.StartGrabbing(TasksToGrab());
        return;
    }
    startButton_->setEnabled(false);
    timedStart_->Arm(plan->opening);
    AppendLog("定时开抢：将于服务器时间 " + ChinaDateTimeText(plan->opening) + " 开抢，提前" +
              std::to_string(kTimedStartLead.count()) + "秒启动抢票线程\r\n");
    engine_.StartGrabbingAt(plan->opening, plan->clock, TasksToGrab());
}

void GrabPage::OnStopClicked() {
    engine_.StopAllWorkers();
    timedStart_->Disarm();
    // The stop click holds both buttons for a second without blocking the window thread,
    // so workers that post to the window are never held up by it.
    startButton_->setEnabled(false);
    stopButton_->setEnabled(false);
    QTimer::singleShot(stopWaitMs_, this, [this] {
        startButton_->setEnabled(true);
        stopButton_->setEnabled(true);
    });
}

void GrabPage::OnProxyCheckClicked() {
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
