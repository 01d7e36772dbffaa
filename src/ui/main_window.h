#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "service/records.h"
#include "ui/ui_timings.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QTreeWidget;

namespace railgrab {

class GrabEngine;
class ServiceClient;
class WindowGrabHost;

// The program's one main window: account panel, captcha panel, the four tab pages and the
// start-up cover. Controls carry their window-definition names as objectName; the handlers
// live in one source file per page (login_panel.cpp, station_search.cpp, ...). Every
// service call runs off the window thread through RunThenOnPage, so the window never freezes
// for a network exchange.
class MainWindow : public QWidget {
    Q_OBJECT

  public:
    MainWindow(ServiceClient& client, GrabEngine& engine, WindowGrabHost& host,
               UiTimings timings = {});
    ~MainWindow() override;

    // The passengers of the account, published whole by the contact list thread.
    std::vector<PassengerRecord> Passengers() const;

  signals:
    // The start-up cover has been removed; the window is usable.
    void startupFinished();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Layout (main_window_layout.cpp).
    void BuildLayout();
    void BuildAccountPanel();
    void BuildCaptchaPanel();
    void BuildTabs();
    void BuildQueryPage(QWidget* canvas);
    void BuildGrabPage(QWidget* canvas);
    void BuildUnfinishedOrderPage(QWidget* canvas);
    void BuildFinishedOrderPage(QWidget* canvas);
    void BuildStartupCover();
    void ConnectHandlers();

    // Start-up and title clock (startup.cpp).
    void OnWindowCreated();
    void OnStartupTick();
    void OnTitleClockTick();

    // Login panel (login_panel.cpp).
    void OnLoginClicked();
    void OnTilePressed(int tile);
    void OnRefreshClicked();
    void OnConfirmClicked();
    void ResetPicks();
    void LoadNewPicture(int pauseMs, std::function<void()> afterPause);
    void ShowCaptchaPicture(const std::string& bytes);

    // Contact list (contact_list.cpp).
    void StartContactListThread();
    void FillContactList(std::vector<PassengerRecord> passengers);

    // Station search (station_search.cpp).
    void OnStationTextChanged(QLineEdit* edit, QComboBox* list);
    void OnStationPicked(QLineEdit* edit, QComboBox* list, int index);

    // Ticket query (query_view.cpp).
    void OnQueryClicked();
    void FillGrid(const std::vector<TrainRecord>& trains, const std::string& date);
    void OnGridDoubleClicked();

    // Grab page (grab_page.cpp).
    void OnDeleteTaskClicked();
    void OnStartClicked();
    void OnStopClicked();
    void OnProxyCheckClicked();
    void AppendGrabTask(const std::vector<std::string>& columns);
    void PublishGrabControls();
    void AppendLog(const std::string& text);

    // Orders tab (orders_tab.cpp).
    void OnTabChanged(int index);
    void ShowUnfinishedOrder(const std::string& result, const std::string& answer);
    void OnCountdownTick();
    void OnCancelOrderClicked();
    void OnPayClicked();
    void OnOrderQueryClicked();

    ServiceClient& client_;
    GrabEngine& engine_;
    WindowGrabHost& host_;
    const UiTimings timings_;

    int startupTicks_ = 0;
    std::array<std::string, 8> tileAnswers_;
    bool loginPauseRunning_ = false;
    mutable std::mutex passengersMutex_;
    std::vector<PassengerRecord> passengers_;
    std::uint64_t lastTaskKey_ = 0;  // identity of the newest grab-list row
    std::mutex deadlineMutex_;
    std::string paymentDeadline_;

    // Top level.
    QLabel* coverTitle_ = nullptr;     // 标签3
    QLabel* releaseNotes_ = nullptr;   // 标签2
    QLabel* startupStatus_ = nullptr;  // 标签5
    QLabel* notice_ = nullptr;         // 标签4
    QLabel* portrait_ = nullptr;       // 图片框3
    QGroupBox* accountGroup_ = nullptr;
    QTabWidget* tabs_ = nullptr;               // 高级选择夹1
    QFrame* captchaPanel_ = nullptr;           // 外形框1
    QDateTimeEdit* todayReference_ = nullptr;  // 日期框2
    QTimer* titleClock_ = nullptr;             // 时钟1
    QTimer* startupTimer_ = nullptr;           // 时钟3

    // Account panel.
    QLineEdit* accountEdit_ = nullptr;    // 编辑框1
    QLineEdit* passwordEdit_ = nullptr;   // 编辑框2
    QPushButton* loginButton_ = nullptr;  // 超级按钮1
    QTreeWidget* contactList_ = nullptr;  // 超级列表框1

    // Captcha panel.
    QLabel* captchaPicture_ = nullptr;      // 图片框1
    std::array<QLabel*, 8> tiles_{};        // 透明标签7 .. 透明标签14
    QPushButton* refreshButton_ = nullptr;  // 超级按钮2
    QPushButton* confirmButton_ = nullptr;  // 超级按钮3

    // Page 0: ticket query.
    QDateEdit* travelDate_ = nullptr;     // 日期框1
    QLineEdit* fromEdit_ = nullptr;       // 编辑框3
    QComboBox* fromList_ = nullptr;       // 组合框1
    QLineEdit* toEdit_ = nullptr;         // 编辑框4
    QComboBox* toList_ = nullptr;         // 组合框2
    QRadioButton* adultRadio_ = nullptr;  // 单选框1
    QPushButton* queryButton_ = nullptr;  // 超级按钮4
    QGroupBox* resultGroup_ = nullptr;    // 分组框2
    QTableWidget* grid_ = nullptr;        // 高级表格1

    // Page 1: grab tasks.
    QTreeWidget* grabList_ = nullptr;          // 超级列表框2
    QPushButton* deleteTaskButton_ = nullptr;  // 超级按钮10
    QPlainTextEdit* log_ = nullptr;            // 编辑框5
    QPushButton* startButton_ = nullptr;       // 超级按钮5
    QPushButton* stopButton_ = nullptr;        // 超级按钮6
    QCheckBox* proxyCheck_ = nullptr;          // 选择框1
    QLineEdit* proxyCount_ = nullptr;          // 编辑框6
    QLabel* attemptLabel_ = nullptr;           // 透明标签20

    // Page 2: unfinished order.
    QGroupBox* unfinishedGroup_ = nullptr;   // 分组框6
    QTreeWidget* unfinishedList_ = nullptr;  // 超级列表框3
    QLabel* countdown_ = nullptr;            // 标签1
    QTimer* countdownTimer_ = nullptr;       // 时钟2
    QPushButton* cancelButton_ = nullptr;    // 超级按钮7
    QPushButton* payButton_ = nullptr;       // 超级按钮8
    QGroupBox* paymentGroup_ = nullptr;      // 分组框7

    // Page 3: order query.
    QDateEdit* startDate_ = nullptr;           // 日期框3
    QDateEdit* endDate_ = nullptr;             // 日期框4
    QPushButton* orderQueryButton_ = nullptr;  // 超级按钮9
};

}  // namespace railgrab
