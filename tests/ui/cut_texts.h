#pragma once
// Finds the texts that the window's controls cut off, measured with the font metrics and the
// style in use, so that a test can hold every page and dialog to showing its texts whole.

#include <QStringList>

class QWidget;

namespace railgrab::testing {

// Every text under `root` (itself included) that is not shown whole, one line each naming the
// control and what cuts it. Looked at: the visible labels, push, check, radio and tool buttons,
// group titles, list and grid header sections and edit boxes (those of date and time pickers
// too). A text is cut when it needs more room than its control's style gives it, when a control
// it lies in clips it, or when another control painted above it covers it.
QStringList CutTexts(QWidget* root);

}  // namespace railgrab::testing
