#pragma once

#include <QStyledItemDelegate>

namespace railgrab {

// Draws cells as usual, and shows a cell's whole text as its tooltip only when the cell cuts
// the text off (wider or, wrapped, taller than the cell's text area at its present size). A
// cell that shows all of its text shows no tooltip.
class CutOffTipDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CutOffTipDelegate)

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

}  // namespace railgrab
