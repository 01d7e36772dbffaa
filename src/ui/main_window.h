#pragma once

#include <QWidget>
#include <chrono>
#include <vector>

#include "grab/grab_host.h"
#include "ui/log_keeping.h"
#include "ui/saved_state.h"
#include "ui/ui_timings.h"
#include "ui/window_anchors.h"

class QTabWidget;
class QTimer;
class QToolButton;

namespace railgrab {

class AwayNotifier;
class CaptchaPanel;
class DesktopNotifier;
class ContactList;
class GrabEngine;
class GrabPage;
class LoginPanel;
class QueryPage;
class ServiceClient;
class StartupCover;
class UnfinishedOrderPage;
class WindowGrabHost;
struct OrderSetupInput;

// The program's one main window: the frame, the tab control (高级选择夹1) and the title clock.
// Every control lives in a page of its own, built in the order of the window definition, which
// is also the order of keyboard focus and the stacking order; the window connects the pages.
// Controls carry their window-definition names as objectName.
class MainWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

  public:
    // `keepLogLine` gets every line of the grab page's log (the program's daily files).
    MainWindow(ServiceClient& client, GrabEngine& engine, WindowGrabHost& host,
               UiTimings timings = {}, LogLineKeeper keepLogLine = {});
    // Cuts the engine's reports off: workers may still be inside requests.
    ~MainWindow() override;

    // The grab list, the proxy controls and the last query, to keep for the next run.
    SavedWindowState SavedState() const;
    // Puts a kept state back; it is not itself a change (stateChanged is not emitted).
    void RestoreState(const SavedWindowState& state);

  signals:
    // The start-up cover has been removed; the window is usable.
    void startupFinished();
    // Something SavedState() holds has changed.
    void stateChanged();

  protected:
    // The controls along the right and bottom edges follow the window's size.
    void resizeEvent(QResizeEvent* event) override;
    // Closing while workers grab or an order waits for payment asks first.
    void closeEvent(QCloseEvent* event) override;

  private:
    void ConnectPages();
    void OnTitleClockTick();
    void OnTabChanged(int index);
    void OpenOrderSetup(const OrderSetupInput& train);
    void OnPurchaseReported(const PurchaseReport& report);
    void OnOrderLookedUp(const QString& paymentDeadline, const QString& orderNumber);
    void OnSessionExpired();
    void OnTimedStartLaunched(std::chrono::system_clock::time_point opening);
    void OpenAboutBox();
    void OpenNotifySettings();

    GrabEngine& engine_;
    WindowAnchors anchors_;
    LoginPanel* loginPanel_ = nullptr;               // 分组框1
    ContactList* contacts_ = nullptr;                // 超级列表框1
    QTabWidget* tabs_ = nullptr;                     // 高级选择夹1
    QToolButton* aboutButton_ = nullptr;             // 关于, in the tab control's free corner
    QToolButton* notifyButton_ = nullptr;            // 通知设置按钮, right of 关于
    QueryPage* queryPage_ = nullptr;                 // tab 火车票查询
    GrabPage* grabPage_ = nullptr;                   // tab 车票预定
    UnfinishedOrderPage* unfinishedPage_ = nullptr;  // tab 未完成订单
    CaptchaPanel* captcha_ = nullptr;                // 外形框1
    QTimer* titleClock_ = nullptr;                   // 时钟1
    StartupCover* cover_ = nullptr;
    WindowGrabHost& host_;
    DesktopNotifier* notifier_ = nullptr;
    AwayNotifier* away_ = nullptr;  // e-mail and phone push
    // Purchases whose notification waits for the order lookup that names their deadline.
    std::vector<PurchaseReport> unnotified_;
};

}  // namespace railgrab
