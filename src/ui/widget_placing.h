#pragma once

#include <QWidget>
#include <string>
#include <utility>
#include <vector>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace railgrab {

// Creates a control of kind W under `parent`, named `name`, at the given place and size.
template <class W>
W* Place(QWidget* parent, const char* name, int x, int y, int width, int height) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(x, y, width, height);
    return widget;
}

// The usual controls of the window definition, each widened to show its text. A label that is
// not transparent paints a background of its own.
QLabel* PlaceLabel(QWidget* parent, const char* name, int x, int y, int width, int height,
                   const char* text, bool transparent = true);
QPushButton* PlaceButton(QWidget* parent, const char* name, int x, int y, int width, int height,
                         const char* text);
QGroupBox* PlaceGroup(QWidget* parent, const char* name, int x, int y, int width, int height,
                      const char* title);
// A date picker with a calendar pop-up, showing today as yyyy-MM-dd.
QDateEdit* PlaceDatePicker(QWidget* parent, const char* name, int x, int y, int width, int height);
// A named timer, not started.
QTimer* NamedTimer(QObject* parent, const char* name);

// Widens a control whose text would be clipped with the font in use, just enough to show it.
void WidenToText(QWidget* widget);
// The first row of a group box below its title, in the box's coordinates, with the font and
// style in use: a control placed higher covers the title's lowest pixels.
int BelowTitle(const QGroupBox* group);

// Adds a tab and returns its page. The tab's controls go on a canvas, a child of that page
// set up by AlignCanvas, because the window definition gives their places in the tab
// control's own coordinates (the tab bar included).
QWidget* AddCanvasTab(QTabWidget* tabs, const std::string& text, const std::string& hint);
// Sizes `canvas` to the tab control, now and whenever the page is resized, and keeps its top-left
// corner on the tab control's, wherever the tab control's style puts the page.
void AlignCanvas(QTabWidget* tabs, QWidget* canvas);

// Report list view: the given column headers and widths, whole-row selection.
void SetUpReportColumns(QTreeWidget* list, const std::vector<std::pair<std::string, int>>& columns);

}  // namespace railgrab
