#pragma once

#include <QWidget>
#include <string>

#include "service/step_result.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace railgrab {

class ServiceClient;

// The third tab, 未完成订单: the account's unpaid order with its payment countdown, the cancel
// button and the payment choices.
class UnfinishedOrderPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnfinishedOrderPage)

  public:
    UnfinishedOrderPage(ServiceClient& client, QTabWidget* tabs);

    // The tab was selected: asks the service for the unpaid order.
    void LookUp();
    // True while the list shows an unpaid order.
    bool ListsOrder() const;

  signals:
    // A lookup's answer was shown: the listed order's lose_time and its number (sequence_no),
    // or both empty when the service listed no order or did not answer.
    void orderLookedUp(const QString& paymentDeadline, const QString& orderNumber);
    // The service no longer knows the login that was made (at the lookup or the cancel).
    void loginLapsed();

  private:
    void ShowOrder(const StepResult& result, const std::string& answer);
    // The service no longer knows the login: said in the caption and a message box; the
    // listed order stays.
    void TellNotLoggedIn();
    void OnCountdownTick();
    void StopCountdown();
    void OnCancelClicked();
    void OnPayClicked();

    ServiceClient& client_;
    std::string paymentDeadline_;            // the listed order's lose_time, China time
    QGroupBox* unfinishedGroup_ = nullptr;   // 分组框6
    QTreeWidget* unfinishedList_ = nullptr;  // 超级列表框3
    QLabel* countdown_ = nullptr;            // 标签1
    QTimer* countdownTimer_ = nullptr;       // 时钟2
    QPushButton* cancelButton_ = nullptr;    // 超级按钮7
};

}  // namespace railgrab
