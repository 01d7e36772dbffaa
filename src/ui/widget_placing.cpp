/*
 * Builds Qt controls at fixed pixel positions and keeps those positions valid inside a tab
 * control. Each control goes through Place, so its parent owns it; labels and buttons are then
 * widened if the font in use needs more room. A tab takes two steps: AddCanvasTab makes the page,
 * then AlignCanvas is given a canvas that is already a child of that page and installs an event
 * filter, which shifts the canvas back over the tab control whenever the page moves, resizes or is
 * shown.
 */
#include "ui/widget_placing.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <vector>

namespace railgrab {
namespace {

// Keeps a page's canvas aligned with the tab control's top-left corner, wherever the tab
// control's style puts the page.
class CanvasAligner : public QObject {
  public:
    // Being a child of the page, the filter is deleted along with it and needs no other owner.
    CanvasAligner(QTabWidget* tabs, QWidget* page, QWidget* canvas)
        : QObject(page), tabs_(tabs), page_(page), canvas_(canvas) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (watched == page_ &&
            (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)) {
            // mapTo needs the page to be below the tab control already. With the page at (2, 30)
            // in it, the canvas goes to (-2, -30), so canvas point (0, 0) lands on the tab
            // control's corner.
            canvas_->move(-page_->mapTo(tabs_, QPoint(0, 0)));
            // The canvas grows with the tab control when the window is resized.
            canvas_->resize(tabs_->size());
        }
        // False lets the page go on to handle the event itself.
        return false;
    }

  private:
    QTabWidget* tabs_;
    QWidget* page_;
    QWidget* canvas_;
};

}  // namespace

QLabel* PlaceLabel(QWidget* parent, const char* name, int x, int y, int width, int height,
                   const char* text, bool transparent) {
    auto* label = Place<QLabel>(parent, name, x, y, width, height);
    label->setText(QString::fromUtf8(text));
    if (!transparent) label->setAutoFillBackground(true);
    // Comes after setText, because the width is measured from the label's current text.
    WidenToText(label);
    return label;
}

QPushButton* PlaceButton(QWidget* parent, const char* name, int x, int y, int width, int height,
                         const char* text) {
    auto* button = Place<QPushButton>(parent, name, x, y, width, height);
    button->setText(QString::fromUtf8(text));
    WidenToText(button);
    return button;
}

QGroupBox* PlaceGroup(QWidget* parent, const char* name, int x, int y, int width, int height,
                      const char* title) {
    auto* group = Place<QGroupBox>(parent, name, x, y, width, height);
    group->setTitle(QString::fromUtf8(title));
    return group;
}

QDateEdit* PlaceDatePicker(QWidget* parent, const char* name, int x, int y, int width, int height) {
    auto* picker = Place<QDateEdit>(parent, name, x, y, width, height);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setDate(QDate::currentDate());
    return picker;
}

QTimer* NamedTimer(QObject* parent, const char* name) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(QString::fromUtf8(name));
    return timer;
}

void WidenToText(QWidget* widget) {
    // Applies the style's font first; a control that was never shown could otherwise be measured
    // with a different one.
    widget->ensurePolished();
    int needed = 0;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // The huge rectangle puts no limit on the text, so the result is its natural width, or
        // that of the widest line.
        const QRect box = label->fontMetrics().boundingRect(QRect(0, 0, 10000, 10000),
                                                            Qt::AlignLeft, label->text());
        needed = box.width() + 2 * label->margin() + 2;
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        needed = button->sizeHint().width();
    }
    // Only ever widens: a label 93 wide that needs 102 becomes 102, one 135 wide stays. Other
    // kinds of control leave `needed` at 0 and keep their size.
    if (needed > widget->width()) widget->resize(needed, widget->height());
}

int BelowTitle(const QGroupBox* group) {
    // Filled by hand because QGroupBox::initStyleOption is protected. The title has to be set
    // before this call, since its font and text decide the height.
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.textAlignment = group->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, group);
    // QRect::bottom() is the last row inside the rectangle: a title at row 0 that is 18 high has
    // bottom 17, so the result is 18.
    return title.bottom() + 1;
}

QWidget* AddCanvasTab(QTabWidget* tabs, const std::string& text, const std::string& hint) {
    // Created without a parent; addTab hands it to the tab control.
    auto* page = new QWidget;
    const int index = tabs->addTab(page, QString::fromStdString(text));
    tabs->setTabToolTip(index, QString::fromStdString(hint));
    return page;
}

void AlignCanvas(QTabWidget* tabs, QWidget* canvas) {
    QWidget* page = canvas->parentWidget();
    canvas->setGeometry(0, 0, tabs->width(), tabs->height());
    page->installEventFilter(new CanvasAligner(tabs, page, canvas));
}

void SetUpReportColumns(QTreeWidget* list,
                        const std::vector<std::pair<std::string, int>>& columns) {
    list->setColumnCount(static_cast<int>(columns.size()));
    QStringList headers;
    for (const auto& column : columns) headers << QString::fromStdString(column.first);
    list->setHeaderLabels(headers);
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        list->setColumnWidth(c, columns[static_cast<std::size_t>(c)].second);
    }
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Otherwise the last column would stretch to fill the list and ignore its given width.
    list->header()->setStretchLastSection(false);
}

}  // namespace railgrab
