#pragma once

#include <QDate>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "service/records.h"
#include "service/step_result.h"
#include "ui/order_setup_window.h"
#include "ui/saved_state.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace railgrab {

class ServiceClient;

// How many days the service sells tickets for, today included: an order setup offers no
// alternative date beyond them.
inline constexpr int kDaysOnSale = 30;

// The first tab, 火车票查询: travel date, the two station boxes, adult or student tickets, the
// query button and the results grid. The query runs off the window thread while the button is
// disabled; a double click on a train asks for an order setup.
class QueryPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueryPage)

  public:
    // `today` is the day the window was created: no query goes to an earlier day.
    QueryPage(ServiceClient& client, QDate today, QTabWidget* tabs);

    // The last query sent, to keep for the next run; none before the first.
    std::optional<SavedQuery> LastQuery() const { return lastQuery_; }
    // Fills the date, the station boxes and the ticket type from a kept query. A travel date
    // before today leaves today in the picker.
    void RestoreQuery(const SavedQuery& query);

  signals:
    // A query was sent: LastQuery() has changed.
    void queried();
    // A train was double-clicked: its code, the grid's other trains, stations, the travel date
    // and the last day on sale. The passengers and their lookup are left for the window to
    // add.
    void orderSetupWanted(const OrderSetupInput& train);

  private:
    void OnQueryClicked();
    void ShowTrains(const StepResult& result, const std::vector<TrainRecord>& trains,
                    const std::string& date, const std::string& caption);
    void OnGridDoubleClicked();
    std::string TravelDateText() const;

    ServiceClient& client_;
    const QDate today_;
    QDateEdit* travelDate_ = nullptr;       // 日期框1
    QLineEdit* fromEdit_ = nullptr;         // 编辑框3
    QComboBox* fromList_ = nullptr;         // 组合框1
    QLineEdit* toEdit_ = nullptr;           // 编辑框4
    QComboBox* toList_ = nullptr;           // 组合框2
    QRadioButton* adultRadio_ = nullptr;    // 单选框1
    QRadioButton* studentRadio_ = nullptr;  // 单选框2
    QPushButton* queryButton_ = nullptr;    // 超级按钮4
    QGroupBox* resultGroup_ = nullptr;      // 分组框2
    QTableWidget* grid_ = nullptr;          // 高级表格1
    // The travel date and caption of the query whose trains the grid shows: the picker may
    // have moved on since, and a failed query leaves the grid as it was.
    std::string gridDate_;
    QString gridCaption_;
    std::optional<SavedQuery> lastQuery_;
};

}  // namespace railgrab
