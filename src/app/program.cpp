#include "app/program.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QPixmap>
#include <QTimer>
#include <QTranslator>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/daily_log.h"
#include "app/kept_state.h"
#include "app/program_options.h"
#include "app/single_instance.h"
#include "app/state_file.h"
#include "grab/grab_engine.h"
#include "service/service_client.h"
#include "ui/main_window.h"
#include "ui/window_grab_host.h"

namespace railgrab {
namespace {

// A later start: the running program shows its window, and this one ends.
int RaiseRunningProgram(const SingleInstance& instance) {
    if (instance.RaiseFirst(std::chrono::seconds(30))) {
        std::printf("railgrab 已在运行，已把它的窗口提到前面。\n");
        return 0;
    }
    std::fprintf(stderr, "railgrab 已在运行，但它没有回应。\n");
    return 1;
}

// A minimised window comes back as it was; raising and activating ask the window manager to
// put it on top with the focus (some only mark it in the task bar instead). True once the
// window is shown.
bool BringToFront(QWidget& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
    return window.isVisible() && !window.isMinimized();
}

}  // namespace

void UseCjkFont(QApplication& app) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    app.setStyle(QStringLiteral("Fusion"));
}

bool UseChineseQtTexts(QApplication& app) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    translator->setParent(&app);  // installed for the program's whole life
    return QCoreApplication::installTranslator(translator.release());
}

int RunProgram(QApplication& app, const ProgramOptions& options) {
    // Two windows would keep the same state file, each over the other's changes.
    SingleInstance instance(StateFolderPath());
    if (!instance.First()) return RaiseRunningProgram(instance);

    UseCjkFont(app);
    UseChineseQtTexts(app);

    // The client, the host and the engine are shared with worker and pool threads that nobody
    // waits for; they stay alive until the process ends (see EndProgram).
    TransportConfig transport{options.caFile};
    transport.freshConnections = options.freshConnections;
    auto client = std::make_shared<ServiceClient>(
        ServiceSettings{options.serviceBase, options.proxySourceBase, transport});
    auto host = std::make_shared<WindowGrabHost>();
    auto engine = std::make_shared<GrabEngine>(client, host);
    auto window = std::make_unique<MainWindow>(*client, *engine, *host, UiTimings{},
                                               KeepInDailyFiles(LogFolderPath()));

    // With RAILGRAB_SCREENSHOT set (a run without a screen), the program saves a picture
    // of the main window once start-up is complete, and ends.
    if (const char* shot = std::getenv("RAILGRAB_SCREENSHOT"); shot && *shot) {
        const QString path = QString::fromLocal8Bit(shot);
        QObject::connect(window.get(), &MainWindow::startupFinished, window.get(), [&window, path] {
            QTimer::singleShot(300, window.get(), [&window, path] {
                const bool saved = window->grab().save(path, "PNG");
                std::fprintf(stderr, "%s %s\n", saved ? "screenshot saved:" : "screenshot failed:",
                             path.toLocal8Bit().constData());
                window->close();
            });
        });
    }
    instance.OnRaiseRequest([shown = window.get()] { return BringToFront(*shown); });
    window->show();
    KeepWindowState(*window, StateFilePath());
    const int code = app.exec();
    // A start from now on is a new program of its own.
    instance.Release();
    EndProgram(*engine, std::move(window), code);
}

void EndProgram(GrabEngine& engine, std::unique_ptr<MainWindow> window, int code) {
    // Workers and the window's call pool may still be inside a request, so nothing they use
    // is destroyed: the process ends here, at once. The pages go with the window, and with
    // them the results of their calls still under way.
    engine.StopAllWorkers();
    window.reset();
    std::fflush(nullptr);
    std::quick_exit(code);
}

}  // namespace railgrab
