// Ticket query page: the query runs on a background thread while the button is disabled,
// then the grid is filled on the window thread.
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "service/service_client.h"
#include "transport/date_time.h"
#include "transport/text.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/order_setup_window.h"
#include "ui/results_grid.h"
#include "ui/run_then_on_page.h"

namespace railgrab {
namespace {

// Fills in the calendar day and leaves the other fields at their defaults.
DateTimeValue ToDateTimeValue(const QDate& date) {
    DateTimeValue value;
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    return value;
}

}  // namespace

// Checks the input, locks the title and the button, and hands copies of the input to a pool
// thread. The delivery lambda, back on the window thread, fills the grid or shows the failure.
void MainWindow::OnQueryClicked() {
    // The travel date keeps the picker's time of day, so comparing the days is the same as
    // comparing with the moment the window was created.
    if (travelDate_->date() < todayReference_->date()) {
        ShowMessage(this, "出发时间不能早于今天！");
        return;
    }
    // Both boxes must hold some text; its form is not checked here.
    if (fromEdit_->text().isEmpty() || toEdit_->text().isEmpty()) {
        ShowMessage(this, "请选择站点");
        queryButton_->setEnabled(true);
        return;
    }
    resultGroup_->setTitle(QStringLiteral("余票查询中！请稍候....."));
    // Stays disabled until the delivery or the failed start below, so a second click cannot start
    // an overlapping query.
    queryButton_->setEnabled(false);

    const bool student = !adultRadio_->isChecked();
    const std::string date = FormatDateTime(ToDateTimeValue(travelDate_->date()), 1, 1);
    const std::string fromText = fromEdit_->text().toStdString();
    const std::string toText = toEdit_->text().toStdString();
    ServiceClient* client = &client_;
    const auto query = [client, student, date, fromText, toText] {
        // The captures of this lambda are const, so the call works on its own copies that it may
        // change.
        std::string from = fromText;
        std::string to = toText;
        std::vector<TrainRecord> trains;
        std::string result = client->QueryTickets(student, date, from, to, trains);
        return std::pair{std::move(result), std::move(trains)};
    };
    // The date and station texts are captured for the caption, which thus names the query that was
    // sent even if the boxes have changed since.
    const bool started = RunThenOnPage(
        this, query,
        [this, date, fromText,
         toText](const std::pair<std::string, std::vector<TrainRecord>>& answer) {
            const auto& [result, trains] = answer;
            // The result text is both status and message: whatever differs from the success word
            // is shown to the user as it stands. The grid keeps its rows in that case.
            if (result != "成功") {
                resultGroup_->setTitle(QStringLiteral("查询结果"));
                ShowMessage(this, result);
            } else {
                FillGrid(trains, date);
                const std::string caption = "出发日期:" + date + "  " + TextLeftOf(fromText, "|") +
                                            "->" + TextLeftOf(toText, "|") + "(共查询到" +
                                            std::to_string(trains.size()) + "趟列车)";
                resultGroup_->setTitle(QString::fromStdString(caption));
            }
            queryButton_->setEnabled(true);
        });
    // No delivery follows a failed start, so the title and the button are put back here.
    if (!started) {
        resultGroup_->setTitle(QStringLiteral("查询结果"));
        queryButton_->setEnabled(true);
    }
}

// Cuts the grid down to its header row, then adds the trains in the order of the answer.
void MainWindow::FillGrid(const std::vector<TrainRecord>& trains, const std::string&) {
    ResetGridForQuery(grid_);
    for (const TrainRecord& train : trains) AppendTrainRow(grid_, train);
}

void MainWindow::OnGridDoubleClicked() {
    const int row = grid_->currentRow();
    // The current row is -1 while no cell is current.
    if (row < 0) return;
    // The login button stays disabled after a successful login: that is the logged-in state.
    if (loginButton_->isEnabled()) {
        ShowMessage(this, "请先登录Tiellen帐号！");
        return;
    }
    OrderSetupInput input;
    // Columns 0, 1 and 2 are the train code and the two station cells in the order AppendTrainRow
    // writes them; a change there must be followed here.
    input.trainCode = GridCellText(grid_, row, 0);
    input.travelDate = FormatDateTime(ToDateTimeValue(travelDate_->date()), 1, 1);
    input.fromCell = GridCellText(grid_, row, 1);
    input.toCell = GridCellText(grid_, row, 2);
    input.passengers = Passengers();
    // Searches the contact list at the moment it is called, so contacts loaded after the window
    // opened are found too. The name is compared with column 1, and columns 4 and 5 of the first
    // match are returned; with two contacts of the same name the upper one wins. No match gives
    // nullopt.
    input.findIdentity = [this](const std::string& name) -> std::optional<PassengerIdentity> {
        for (int r = 0; r < contactList_->topLevelItemCount(); ++r) {
            const QTreeWidgetItem* item = contactList_->topLevelItem(r);
            if (item->text(1).toStdString() == name) {
                return PassengerIdentity{item->text(4).toStdString(), item->text(5).toStdString()};
            }
        }
        return std::nullopt;
    };
    // The input is moved into the window and must not be read after this line.
    auto* window = new OrderSetupWindow(this, std::move(input));
    // Connected before the window opens, so no confirmation can be missed. The main window is the
    // context object, so the connection ends with it.
    connect(window, &OrderSetupWindow::taskConfirmed, this, [this](const QStringList& columns) {
        std::vector<std::string> texts;
        for (const QString& column : columns) texts.push_back(column.toStdString());
        AppendGrabTask(texts);
        // Brings the tab at index 1 to the front once the task has been added.
        tabs_->setCurrentIndex(1);
    });
    window->open();
}

}  // namespace railgrab
