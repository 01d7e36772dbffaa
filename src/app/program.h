#pragma once

#include <memory>

class QApplication;

namespace railgrab {

class GrabEngine;
class MainWindow;
struct ProgramOptions;

// The whole program on an already created application, with the settings from its command
// line: the one service client, the grab engine, the main window with the state kept from the
// last run, the event loop and the exit routine. Returns the process exit code. While another
// railgrab runs with the same config folder, it only asks that one to bring its window to the
// front and returns 0 (1 when it does not answer), touching none of the kept state.
int RunProgram(QApplication& app, const ProgramOptions& options);

// The exit routine, once the event loop has returned: asks every worker to stop without
// waiting, removes the window and ends the process at once with `code`. Workers and the
// window's pool threads may still be inside requests, so nothing they use is destroyed. The
// exit tests call this very routine.
[[noreturn]] void EndProgram(GrabEngine& engine, std::unique_ptr<MainWindow> window, int code);

// Every text of the program is Chinese: use a CJK font that the system ships.
void UseCjkFont(QApplication& app);

// Qt's own texts (the buttons of message boxes, the edit boxes' menus) in Chinese, from the
// system's Qt translations; false when they are not installed, and Qt keeps its English.
bool UseChineseQtTexts(QApplication& app);

}  // namespace railgrab
