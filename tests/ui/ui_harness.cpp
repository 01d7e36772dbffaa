/*
 * Builds the client, host, engine and main window for a test, shows the window, and at teardown
 * stops the workers and destroys the window while the other three stay referenced. Message box
 * texts pass through a sink into one process-wide list that tests drain. The remaining helpers
 * send a key to a view and write screenshots or served pages to disk.
 */
#include "ui_harness.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTest>
#include <mutex>

#include "ui/message_box.h"

namespace railgrab::testing {
namespace {

// Parts of different types fit in one list because a shared_ptr<void> keeps the deleter of the
// type it was made from.
std::vector<std::shared_ptr<void>>& KeptAlive() {
    // The test program ends with quick_exit, so these are never destroyed under a worker.
    static std::vector<std::shared_ptr<void>> kept;
    return kept;
}

std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}

}  // namespace

// The window holds references to the other parts, so it goes first, after the workers are told to
// stop. The copies pushed here keep each count above zero when the members are released.
ProgramUnderTest::~ProgramUnderTest() {
    if (engine) engine->StopAllWorkers();
    window.reset();
    KeptAlive().push_back(client);
    KeptAlive().push_back(host);
    KeptAlive().push_back(engine);
}

std::unique_ptr<ProgramUnderTest> StartProgram(const std::string& serviceBase,
                                               const std::string& providerBase,
                                               const std::string& caFile, int startupTickMs) {
    auto program = std::make_unique<ProgramUnderTest>();
    ServiceSettings settings{serviceBase, providerBase, TransportConfig{caFile}};
    program->client = std::make_shared<ServiceClient>(settings);
    program->host = std::make_shared<WindowGrabHost>();
    GrabTimings grab;
    grab.failedQueryPause = std::chrono::milliseconds(200);
    grab.cyclePause = std::chrono::milliseconds(200);
    grab.orderNumberWait = std::chrono::milliseconds(500);
    program->engine = std::make_shared<GrabEngine>(program->client, program->host, grab);
    UiTimings ui;
    ui.startupTickMs = startupTickMs;
    ui.loginPauseMs = 50;
    ui.refreshPauseMs = 50;
    ui.stopWaitMs = 50;
    program->window =
        std::make_unique<MainWindow>(*program->client, *program->engine, *program->host, ui);
    program->window->show();
    return program;
}

void CaptureMessages() {
    // The sink captures nothing and reaches the list through Messages(). The list has no lock, so
    // the sink and its readers must share a thread.
    SetMessageSinkForTesting([](const std::string& text) { Messages().push_back(text); });
}

std::vector<std::string> TakeMessages() {
    std::vector<std::string> taken;
    // Swapping returns the texts and empties the list in one step, so a second call sees only
    // later messages.
    taken.swap(Messages());
    return taken;
}

std::size_t PendingMessages() {
    return Messages().size();
}

void ToggleWithSpace(QAbstractItemView* view, const QModelIndex& index) {
    // The key acts on the view's current item, so focus and index are set before it is sent.
    view->setFocus();
    view->setCurrentIndex(index);
    QTest::keyClick(view, Qt::Key_Space);
}

void SaveShot(QWidget* widget, const char* name) {
    const QString dir = QStringLiteral(RAILGRAB_UI_SHOT_DIR);
    QDir().mkpath(dir);
    widget->grab().save(dir + QStringLiteral("/") + QString::fromUtf8(name) +
                        QStringLiteral(".png"));
}

void SavePage(const std::string& html, const char* name) {
    const QString dir = QStringLiteral(RAILGRAB_UI_SHOT_DIR);
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/") + QString::fromUtf8(name) + QStringLiteral(".html"));
    // A file that cannot be opened is skipped without failing the test.
    if (file.open(QIODevice::WriteOnly)) file.write(html.data(), static_cast<qint64>(html.size()));
}

}  // namespace railgrab::testing
