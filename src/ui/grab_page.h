#pragma once

#include <QDate>
#include <QWidget>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "grab/trip_task.h"
#include "ui/log_keeping.h"
#include "ui/saved_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace railgrab {

class GrabEngine;
class ServiceClient;
class TimedStartPanel;
class WindowGrabHost;

// The second tab, 车票预定: the grab task list, the start and stop buttons, the proxy
// controls, the attempt counter and the log. Each row keeps its task value, which the start
// click hands to the engine; the engine reads the proxy controls through the host's copy,
// refreshed here on every change, and writes to the log, the counter and the start button
// through the host, which posts to this page.
class GrabPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GrabPage)

  public:
    // `today` is the back-train date of every order; `stopWaitMs` how long a stop click holds
    // the buttons; `client` reads the service's clock for a timed start; `keepLogLine` gets
    // every log line as well.
    GrabPage(GrabEngine& engine, WindowGrabHost& host, ServiceClient& client, QDate today,
             int stopWaitMs, QTabWidget* tabs, LogLineKeeper keepLogLine = {});
    // Cuts the host off from the page first: workers may still be inside requests.
    ~GrabPage() override;

    // A confirmed order setup: a new row for the task, whose cells' tooltip tells the whole
    // trip.
    void AppendTask(const TripTask& task);
    // One log line, ending in CR LF, with identity numbers masked in the box as in the file.
    // The box keeps the last kLogLines lines.
    void AppendLog(const std::string& text);
    static constexpr int kLogLines = 5000;
    // A task's order has ended in the service's hands (bought, or to be checked): a timed
    // start's opening has come.
    void NoteOrderOutcome();

    // The tasks and proxy controls to keep for the next run.
    SavedGrabList SavedTasks() const;
    // Appends kept tasks and sets the proxy controls. A task whose travel dates are all before
    // today comes back marked 已过期 and is never given to the engine.
    void RestoreTasks(const SavedGrabList& saved);
    // What a start click hands to the engine: every task of the list but the expired ones, in
    // list order, each with its row's identity and without its dates before today.
    std::vector<KeyedTripTask> TasksToGrab() const;

  signals:
    // A task was added or deleted, or a proxy control changed.
    void tasksChanged();

  private:
    QTreeWidgetItem* AddTaskRow(const TripTask& task);
    void OnDeleteTaskClicked();
    void OnStartClicked();
    void OnStopClicked();
    void OnProxyCheckClicked();
    void ShowAttemptCount(std::int64_t count);
    void ShowTaskStatus(std::uint64_t key, const std::string& text);
    void ShowProxyCounts(int working, int failed);
    void PublishGrabControls();

    GrabEngine& engine_;
    WindowGrabHost& host_;
    const QDate today_;
    const int stopWaitMs_;
    const LogLineKeeper keepLogLine_;
    std::uint64_t lastTaskKey_ = 0;            // identity of the newest grab-list row
    std::map<std::uint64_t, TripTask> tasks_;  // each row's task, by the row's identity
    QTreeWidget* grabList_ = nullptr;          // 超级列表框2
    QPushButton* deleteTaskButton_ = nullptr;  // 超级按钮10
    QPlainTextEdit* log_ = nullptr;            // 编辑框5
    QPushButton* startButton_ = nullptr;       // 超级按钮5
    QPushButton* stopButton_ = nullptr;        // 超级按钮6
    QCheckBox* proxyCheck_ = nullptr;          // 选择框1
    QLineEdit* proxyCount_ = nullptr;          // 编辑框6
    QLabel* attemptLabel_ = nullptr;           // 透明标签20
    TimedStartPanel* timedStart_ = nullptr;    // 定时开抢, in 分组框5
    QLabel* proxyCounts_ = nullptr;            // 代理计数标签, in 分组框5
};

}  // namespace railgrab
