#pragma once

#include <QWidget>
#include <string>

class QTabWidget;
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

// Widens a control whose text would be clipped with the font in use, just enough to show it.
void WidenToText(QWidget* widget);

// A tab page whose controls use the tab control's own coordinates (the tab bar included), as
// the window definition gives them: returns the canvas to place them on.
QWidget* AddCanvasPage(QTabWidget* tabs, const std::string& text, const std::string& hint);

// Report list view: the given column headers and widths, whole-row selection.
void SetUpReportColumns(QTreeWidget* list, const std::vector<std::pair<std::string, int>>& columns);

}  // namespace railgrab
