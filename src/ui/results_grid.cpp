/*
 * Lays out the results grid and writes and reads its cells. SetUpGridHeader comes first, since it
 * creates the columns that the other functions write to. For each new answer ResetGridForQuery
 * cuts the grid down to the hidden row 0, and AppendTrainRow then adds the trains from row 1 on.
 * The column order is shared by the header texts, the train cells, the widths and the callers of
 * GridCellText, so it has to change in all of them together.
 */
#include "ui/results_grid.h"

#include <QColor>
#include <QHeaderView>
#include <QTableWidget>
#include <array>

#include "ui/cut_off_tip_delegate.h"

namespace railgrab {
namespace {

constexpr int kRowHeight = 40;

// Needs exactly kGridColumns texts: one too many does not compile, but a missing one would leave a
// null pointer at the end.
constexpr std::array<const char*, kGridColumns> kHeaderTexts = {
    "车次", "出发站", "到达站", "用时", "商务座", "一等座", "二等座",
    "软卧", "硬卧",   "软座",   "硬座", "无座",   "其他",   "能否购票"};

// The grid takes ownership of the item and deletes the one it replaces, so rewriting the header
// row leaks nothing. The flags leave out editing.
void SetCell(QTableWidget* grid, int row, int column, const std::string& text) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignCenter);
    grid->setItem(row, column, item);
}

void WriteHeaderRow(QTableWidget* grid) {
    // An item can be set only in a row that exists, and a fresh grid has none.
    if (grid->rowCount() < 1) grid->setRowCount(1);
    for (int c = 0; c < kGridColumns; ++c) {
        SetCell(grid, 0, c, kHeaderTexts[static_cast<std::size_t>(c)]);
    }
    grid->setRowHeight(0, kRowHeight);
    grid->setRowHidden(0, true);
}

}  // namespace

void SetUpGridHeader(QTableWidget* grid) {
    // The labels and widths below apply to existing columns, so the count is set first.
    grid->setColumnCount(kGridColumns);
    grid->verticalHeader()->hide();
    // The grid's own header shows the header texts and stays in view while the trains scroll;
    // row 0 keeps the same texts for the grid's readers, hidden, in the header's place.
    QStringList headers;
    for (const char* text : kHeaderTexts) headers << QString::fromUtf8(text);
    grid->setHorizontalHeaderLabels(headers);
    grid->horizontalHeader()->setFixedHeight(kRowHeight);
    grid->horizontalHeader()->setDefaultSectionSize(50);
    grid->setWordWrap(true);
    // A cell narrower than its text shows the whole text when the pointer rests on it.
    grid->setItemDelegate(new CutOffTipDelegate(grid));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    WriteHeaderRow(grid);
    grid->setColumnWidth(0, 40);
    // Columns not named here or above keep the default width of 50.
    for (const int c : {2, 3, 13}) grid->setColumnWidth(c, 60);
}

void ResetGridForQuery(QTableWidget* grid) {
    // Removes the train rows together with their items. Columns 4 to 12 keep the widths they had.
    grid->setRowCount(1);
    WriteHeaderRow(grid);
    grid->setColumnWidth(0, 50);
    grid->setColumnWidth(1, 80);
    grid->setColumnWidth(2, 80);
    grid->setColumnWidth(3, 60);
    grid->setColumnWidth(13, 60);
}

void AppendTrainRow(QTableWidget* grid, const TrainRecord& train) {
    // The old row count is the index of the new row: with just the header row it is 1, so the
    // first train lands in row 1.
    const int row = grid->rowCount();
    grid->setRowCount(row + 1);
    grid->setRowHeight(row, kRowHeight);
    // In the order of kHeaderTexts. A station cell reads like "北京南|VNP" with the time on a second
    // line.
    const std::array<std::string, kGridColumns> cells = {
        train.TrainCode,
        train.FromStationName + "|" + train.FromTelecode + "\n" + train.DepartTime,
        train.ToStationName + "|" + train.ToTelecode + "\n" + train.ArriveTime,
        train.Duration,
        train.BusinessSeat,
        train.FirstClassSeat,
        train.SecondClassSeat,
        train.SoftSleeper,
        train.HardSleeper,
        train.SoftSeat,
        train.HardSeat,
        train.NoSeat,
        train.OtherClass,
        train.CanBuy == "Y" ? "√" : "×"};
    for (int c = 0; c < kGridColumns; ++c) {
        SetCell(grid, row, c, cells[static_cast<std::size_t>(c)]);
    }
    // Anything but exactly "Y", an empty text included, counts as not for sale. The loop above has
    // filled the row, so each item exists.
    if (train.CanBuy != "Y") {
        for (int c = 0; c < kGridColumns; ++c) {
            grid->item(row, c)->setBackground(QColor(128, 128, 128));
        }
    }
}

std::string GridCellText(const QTableWidget* grid, int row, int column) {
    // Null for a cell that was not filled or lies outside the grid.
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

}  // namespace railgrab
