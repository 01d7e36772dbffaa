/*
 * Restores a window from its state file, then saves the state again on each change.
 */
#include "app/kept_state.h"

#include <cstdio>

#include "app/state_file.h"
#include "ui/main_window.h"
#include "ui/message_box.h"

namespace railgrab {

void KeepWindowState(MainWindow& window, const std::string& path) {
    const LoadedState loaded = LoadStateFile(path);
    window.RestoreState(loaded.state);
    // Connected only after the restore, so signals sent during it write nothing; the window as
    // context ends the connection with it.
    if (loaded.mayWrite) {
        QObject::connect(&window, &MainWindow::stateChanged, &window, [&window, path] {
            if (!SaveStateFile(path, window.SavedState())) {
                std::fprintf(stderr, "railgrab: 无法保存抢票列表到 %s\n", path.c_str());
            }
        });
    }
    if (!loaded.message.empty()) ShowMessage(&window, loaded.message);
}

}  // namespace railgrab
