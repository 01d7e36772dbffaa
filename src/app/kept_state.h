#pragma once

#include <string>

namespace railgrab {

class MainWindow;

// Gives `window` the state kept in the file at `path` and keeps the file up to date with
// every later change of the window's state (written at once, so a crash loses nothing). A
// damaged file is moved aside and the user told so through ShowMessage. A file that cannot
// be read is left as it is, the user is told, and nothing is written over it in this run. A
// write that fails is reported on standard error and the window goes on.
void KeepWindowState(MainWindow& window, const std::string& path);

}  // namespace railgrab
