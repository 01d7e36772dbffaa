#pragma once
// Builds the program's parts for a UI test: one client, engine and main window against a
// simulated service, with short waits. Clients, hosts and engines are never destroyed
// (workers may still be inside requests when a test ends); the test program ends with
// quick_exit, as the program does.

#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "grab/grab_engine.h"
#include "service/service_client.h"
#include "ui/grab_page.h"
#include "ui/main_window.h"
#include "ui/window_grab_host.h"

class QAbstractItemView;
class QModelIndex;

namespace railgrab::testing {

// How long a UI test waits for anything that comes in its own time (an answer of the service,
// a worker's line, a pool thread's delivery): generous, so that a slow or loaded machine makes
// a test slower, never red. A wait that is met ends at once.
inline constexpr int kPatienceMs = 120000;
// The start-up cover's tick in the tests: the cover gives the proxy list eleven ticks to
// arrive, and a loaded machine may need a few seconds for that.
inline constexpr int kTestStartupTickMs = 300;

struct ProgramUnderTest {
    std::shared_ptr<ServiceClient> client;
    std::shared_ptr<WindowGrabHost> host;
    std::shared_ptr<GrabEngine> engine;
    std::unique_ptr<MainWindow> window;

    ~ProgramUnderTest();
};

std::unique_ptr<ProgramUnderTest> StartProgram(const std::string& serviceBase,
                                               const std::string& providerBase,
                                               const std::string& caFile, int startupTickMs = 100);

// The control named `name` below `root`; fails the test program when there is none.
template <class W>
W* Control(const QObject* root, const char* name) {
    W* widget = root->findChild<W*>(QString::fromUtf8(name));
    if (widget == nullptr) qFatal("no control %s", name);
    return widget;
}

// The window's 车票预定 page, whose tasks a start click hands to the engine.
inline GrabPage* GrabPageOf(const QObject* window) {
    return Control<GrabPage>(window, "GrabPage");
}

// A person's space key on an item of a list of ticks, which ticks or unticks it.
void ToggleWithSpace(QAbstractItemView* view, const QModelIndex& index);

// Message boxes shown since the last call, oldest first.
std::vector<std::string> TakeMessages();
std::size_t PendingMessages();
void CaptureMessages();

// Saves a picture of `widget` into the build folder as `name`.png.
void SaveShot(QWidget* widget, const char* name);
// Saves a page the service served into the build folder as `name`.html, for a browser to show.
void SavePage(const std::string& html, const char* name);

}  // namespace railgrab::testing
