#include "ui/cut_off_tip_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace railgrab {

bool CutOffTipDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // Measured the way the style lays the text out, since a column's width changes with the
    // window and with each query.
    const QRect textArea = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
    const int flags = static_cast<int>(cell.displayAlignment) |
                      (cell.features & QStyleOptionViewItem::WrapText ? Qt::TextWordWrap : 0);
    const QRect needed = cell.fontMetrics.boundingRect(textArea, flags, cell.text);
    if (!cell.text.isEmpty() &&
        (needed.width() > textArea.width() || needed.height() > textArea.height())) {
        // The model's text: the style option's has its line breaks turned into separators.
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(),
                           view->viewport());
    } else {
        QToolTip::hideText();
    }
    return true;
}

}  // namespace railgrab
