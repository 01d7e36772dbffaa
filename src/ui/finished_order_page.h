#pragma once

#include <QWidget>

class QDateEdit;
class QTabWidget;

namespace railgrab {

class ServiceClient;

// The fourth tab, 已完成订单: a date range and the order query. The service's answer is not
// shown: the finished-order list has no reading of it yet.
class FinishedOrderPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FinishedOrderPage)

  public:
    FinishedOrderPage(ServiceClient& client, QTabWidget* tabs);

  private:
    void OnQueryClicked();

    ServiceClient& client_;
    QDateEdit* startDate_ = nullptr;  // 日期框3
    QDateEdit* endDate_ = nullptr;    // 日期框4
};

}  // namespace railgrab
