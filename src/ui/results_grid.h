#pragma once

#include <string>

#include "service/records.h"

class QTableWidget;

namespace railgrab {

// The results grid 高级表格1: row 0 holds the header texts, hidden behind the grid's own header
// row that shows them and stays in view; every row is 40 pixels high, station cells hold two
// lines, and a cell that cuts its text off shows the whole text as its tooltip.
inline constexpr int kGridColumns = 14;

// Header row and the column widths of a fresh window.
void SetUpGridHeader(QTableWidget* grid);
// Empties the grid down to its header row and writes the header with the widths used after
// a query.
void ResetGridForQuery(QTableWidget* grid);
// Appends one train row; a train that cannot be bought gets a grey row.
void AppendTrainRow(QTableWidget* grid, const TrainRecord& train);
// The text of a cell, empty when there is none.
std::string GridCellText(const QTableWidget* grid, int row, int column);

}  // namespace railgrab
