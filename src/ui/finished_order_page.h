#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "service/records.h"
#include "service/step_result.h"

class QDateEdit;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace railgrab {

class ServiceClient;

// The fourth tab, 已完成订单: a date range, the order query and the list of the account's
// orders made in that range, one row per ticket. A failed query keeps the list it had and
// says why.
class FinishedOrderPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FinishedOrderPage)

  public:
    FinishedOrderPage(ServiceClient& client, QTabWidget* tabs);

  private:
    void OnQueryClicked();
    void ShowOrders(const StepResult& result, const std::vector<FinishedOrderRecord>& orders);

    ServiceClient& client_;
    QGroupBox* group_ = nullptr;          // 分组框9
    QDateEdit* startDate_ = nullptr;      // 日期框3
    QDateEdit* endDate_ = nullptr;        // 日期框4
    QTreeWidget* orderList_ = nullptr;    // 超级列表框4
    QPushButton* queryButton_ = nullptr;  // 超级按钮9
};

}  // namespace railgrab
