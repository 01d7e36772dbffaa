/*
 * Runs ticket queries from their input boxes to the results grid and turns a chosen train into a
 * request for an order setup. A click on the query button checks the input on the window thread,
 * copies it and sends the blocking call to a pool thread; ShowTrains then receives the answer back
 * on the window thread. The title and the button are locked before the call and given back either
 * by ShowTrains or, if no thread started, at once. The grid's rows, date and caption change
 * together and only on success, so a double click reads a date that belongs to the trains shown.
 */
#include "ui/query_page.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "service/service_client.h"
#include "transport/date_time.h"
#include "transport/text.h"
#include "ui/key_action.h"
#include "ui/message_box.h"
#include "ui/results_grid.h"
#include "ui/run_then_on_page.h"
#include "ui/station_search.h"
#include "ui/widget_placing.h"

namespace railgrab {
namespace {

// Holds the outcome and the trains together, because RunThenOnPage delivers one value per call.
struct QueryAnswer {
    StepResult result;
    std::vector<TrainRecord> trains;
};

}  // namespace

QueryPage::QueryPage(ServiceClient& client, QDate today, QTabWidget* tabs)
    : QWidget(AddCanvasTab(tabs, "火车票查询 ", "Tiellen火车票查询页面")),
      client_(client),
      today_(today) {
    setObjectName(QStringLiteral("QueryPage"));
    AlignCanvas(tabs, this);
    PlaceLabel(this, "透明标签4", 21, 47, 57, 24, "出发时间：");
    travelDate_ = PlaceDatePicker(this, "日期框1", 85, 48, 112, 24);
    PlaceLabel(this, "透明标签5", 218, 48, 48, 24, "出发站：");
    // The combo boxes lie behind the edit boxes, so only their arrow buttons show. Each edit
    // box holds a station of five characters with its code ("乌鲁木齐南|WMR").
    fromList_ = Place<QComboBox>(this, "组合框1", 268, 48, 127, 25);
    fromEdit_ = Place<QLineEdit>(this, "编辑框3", 267, 46, 110, 24);
    PlaceLabel(this, "透明标签6", 420, 48, 48, 24, "到达站：");
    toList_ = Place<QComboBox>(this, "组合框2", 475, 48, 123, 20);
    toEdit_ = Place<QLineEdit>(this, "编辑框4", 470, 46, 110, 24);
    for (QComboBox* list : {fromList_, toList_}) list->setMaxVisibleItems(12);
    adultRadio_ = Place<QRadioButton>(this, "单选框1", 616, 32, 56, 24);
    adultRadio_->setText(QStringLiteral("成人票"));
    // Both radio buttons have the page as parent, so Qt keeps them exclusive: checking one
    // unchecks the other.
    adultRadio_->setChecked(true);
    WidenToText(adultRadio_);
    studentRadio_ = Place<QRadioButton>(this, "单选框2", 616, 64, 56, 24);
    studentRadio_->setText(QStringLiteral("学生票"));
    WidenToText(studentRadio_);
    queryButton_ = PlaceButton(this, "超级按钮4", 694, 38, 58, 45, "车票\n查询");
    resultGroup_ = PlaceGroup(this, "分组框2", 2, 88, 814, 408, "列车查询结果");
    const int gridTop = BelowTitle(resultGroup_);
    // The height shrinks by as much as the title pushes the grid down, so the bottom edge stays at
    // 401 inside the group: a gridTop of 20 gives a height of 381.
    grid_ = Place<QTableWidget>(resultGroup_, "高级表格1", 1, gridTop, 813, 401 - gridTop);
    // The starting title serves as the caption until a query succeeds, so a failed first query has
    // something to put back.
    gridCaption_ = resultGroup_->title();
    SetUpGridHeader(grid_);

    // Each owned by its edit box.
    new StationSearch(client_, fromEdit_, fromList_);
    new StationSearch(client_, toEdit_, toList_);
    connect(queryButton_, &QPushButton::clicked, this, &QueryPage::OnQueryClicked);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &QueryPage::OnGridDoubleClicked);
    // The slot takes the grid's current row and not the signal's arguments, so the keys can share
    // it with the double click.
    OnKeys(grid_, {Qt::Key_Return, Qt::Key_Enter}, [this] { OnGridDoubleClicked(); });
}

// Fills the boxes without sending a query or emitting queried().
void QueryPage::RestoreQuery(const SavedQuery& query) {
    const QDate date =
        QDate::fromString(QString::fromStdString(query.travelDate), QStringLiteral("yyyy-MM-dd"));
    // A date text that does not parse gives an invalid QDate, which is passed over like a past
    // one.
    if (date.isValid() && date >= today_) travelDate_->setDate(date);
    fromEdit_->setText(QString::fromStdString(query.fromStation));
    toEdit_->setText(QString::fromStdString(query.toStation));
    (query.student ? studentRadio_ : adultRadio_)->setChecked(true);
    // Kept as it came, even if its date was not put into the picker, so LastQuery() returns the
    // kept query until a new one is sent.
    lastQuery_ = query;
}

// The text ends up in lastQuery_, and RestoreQuery parses it as yyyy-MM-dd, so the two formats
// must agree.
std::string QueryPage::TravelDateText() const {
    const QDate date = travelDate_->date();
    DateTimeValue value;
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    return FormatDateTime(value, DateTimePart::kDate);
}

void QueryPage::OnQueryClicked() {
    // The travel date keeps the picker's time of day, so comparing the days is the same as
    // comparing with the moment the window was created.
    if (travelDate_->date() < today_) {
        ShowMessage(this, "出发时间不能早于今天！");
        return;
    }
    if (fromEdit_->text().isEmpty() || toEdit_->text().isEmpty()) {
        ShowMessage(this, "请选择站点");
        queryButton_->setEnabled(true);
        return;
    }
    // From here on the page is locked; each path below must restore the title and the button.
    resultGroup_->setTitle(QStringLiteral("余票查询中！请稍候....."));
    queryButton_->setEnabled(false);

    const bool student = !adultRadio_->isChecked();
    const std::string date = TravelDateText();
    const std::string fromText = fromEdit_->text().toStdString();
    const std::string toText = toEdit_->text().toStdString();
    // Set before the signal, so a slot that calls LastQuery() sees this query. It counts as sent
    // even if the call fails later.
    lastQuery_ = SavedQuery{fromText, toText, date, student};
    emit queried();
    // Built from the texts being sent, since the boxes can be edited before the answer comes.
    // ShowTrains adds the number of trains.
    const std::string caption =
        "出发日期:" + date + "  " + TextLeftOf(fromText, "|") + "->" + TextLeftOf(toText, "|");
    ServiceClient* client = &client_;
    const auto query = [client, student, date, fromText, toText] {
        // The captures are const inside this lambda, so the call gets copies it may change.
        std::string from = fromText;
        std::string to = toText;
        QueryAnswer answer;
        answer.result = client->QueryTickets(student, date, from, to, answer.trains);
        return answer;
    };
    const bool started =
        RunThenOnPage(this, query, [this, date, caption](const QueryAnswer& answer) {
            ShowTrains(answer.result, answer.trains, date, caption);
        });
    if (!started) {
        resultGroup_->setTitle(gridCaption_);
        queryButton_->setEnabled(true);
    }
}

// Where a started query ends. Both branches fall through to the line that releases the button;
// after a failure that happens once ShowMessage has returned.
void QueryPage::ShowTrains(const StepResult& result, const std::vector<TrainRecord>& trains,
                           const std::string& date, const std::string& caption) {
    if (!result.Ok()) {
        // The grid still shows the trains of the last query that answered, under its caption.
        resultGroup_->setTitle(gridCaption_);
        ShowMessage(this, result.outcome == StepOutcome::kNoAnswer
                              ? std::string("网络错误，查询失败，请稍后重试")
                              : FailureText(result, kUnreadableTicketAnswer));
    } else {
        // Drops the previous trains first, because AppendTrainRow adds below whatever rows are
        // there.
        ResetGridForQuery(grid_);
        for (const TrainRecord& train : trains) AppendTrainRow(grid_, train);
        gridDate_ = date;
        // An empty answer that is Ok comes here too: the grid is left with its header row and the
        // caption counts 0.
        gridCaption_ = QString::fromStdString(caption + "(共查询到" +
                                              std::to_string(trains.size()) + "趟列车)");
        resultGroup_->setTitle(gridCaption_);
    }
    queryButton_->setEnabled(true);
}

void QueryPage::OnGridDoubleClicked() {
    const int row = grid_->currentRow();
    // The current row is -1 when no cell is current, which this check also turns away.
    if (row < 1) return;  // row 0 holds the header texts
    OrderSetupInput train;
    train.trainCode = GridCellText(grid_, row, 0);
    for (int r = 1; r < grid_->rowCount(); ++r) {
        // Collects the codes in grid order without the chosen one: with trains in rows 1 to 3 and
        // row 2 current, those of rows 1 and 3.
        if (r != row) train.otherTrainCodes.push_back(GridCellText(grid_, r, 0));
    }
    train.travelDate = gridDate_;
    // Today is the first day on sale, so the last one is today plus 29 days.
    train.lastSaleDate =
        today_.addDays(kDaysOnSale - 1).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    // The station cells go over whole, as AppendTrainRow wrote them: name and code on one line,
    // the time on the next.
    train.fromCell = GridCellText(grid_, row, 1);
    train.toCell = GridCellText(grid_, row, 2);
    emit orderSetupWanted(train);
}

}  // namespace railgrab
