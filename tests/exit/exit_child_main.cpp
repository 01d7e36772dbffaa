// A scripted user of the whole program, run as a separate process by the exit tests: the
// simulated service in-process, the program's own parts built as the program builds them,
// ten grab tasks with thirty proxies each, and at the end the program's own exit routine.
//   exit_child load             closes the window while 300 workers are inside requests
//   exit_child secrets <folder> logs in through the window, lets the workers run, writes the
//                               secrets and the log box text into <folder>, then closes; its
//                               log also goes to the daily files in $XDG_STATE_HOME
// Either way the process must end with exit code 0; anything else is a failure.
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/daily_log.h"
#include "app/program.h"
#include "cookie_values.h"
#include "grab/grab_engine.h"
#include "service/service_client.h"
#include "sim_fixture.h"
#include "ui/grab_page.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/window_grab_host.h"

namespace {

using railgrab::testing::SimService;

constexpr int kTaskRows = 10;
constexpr int kProxiesPerRow = 30;  // the largest count the proxy box accepts
constexpr int kWorkers = kTaskRows * (1 + kProxiesPerRow);
constexpr int kWorkersInRequests = 300;
// Longer than the launch of all workers takes on a loaded machine, so that the first round of
// queries is still unanswered when the last worker starts; shorter than the stall time-out.
constexpr int kQueryLatencyMs = 20000;
constexpr int kStepBoundMs = 60000;  // no step of the script may take longer
constexpr char kQueryPath[] = "/otn/leftTicket/queryZ";

// The state folder of the in-process service; the process never runs the service's
// destructor (it ends through the program's exit routine), so the folder goes here.
std::string& StateDirToRemove() {
    static std::string dir;
    return dir;
}

void RemoveStateDir() {
    if (StateDirToRemove().empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(StateDirToRemove(), ignored);
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "exit_child: %s\n", what.c_str());
    std::fflush(nullptr);
    std::quick_exit(3);
}

template <class W>
W* Control(const QWidget& root, const char* name) {
    W* widget = root.findChild<W*>(QString::fromUtf8(name));
    if (widget == nullptr) Fail(std::string("no control ") + name);
    return widget;
}

template <class Predicate>
void WaitFor(Predicate done, const std::string& what) {
    if (!QTest::qWaitFor(done, kStepBoundMs)) Fail("gave up waiting for " + what);
}

railgrab::TripStation StationOf(const railsim::Scenario& scenario, const std::string& code) {
    const auto name = scenario.stationNames.find(code);
    return {name == scenario.stationNames.end() ? code : name->second, code};
}

// Grab tasks as the order setup window builds them, one train each.
std::vector<railgrab::TripTask> Tasks(const railsim::Scenario& scenario, const std::string& date) {
    if (scenario.accounts.empty() || scenario.accounts.front().passengers.empty() ||
        scenario.trains.size() < static_cast<std::size_t>(kTaskRows)) {
        Fail("the scenario has too few passengers or trains");
    }
    const railsim::Passenger& p = scenario.accounts.front().passengers.front();
    std::vector<railgrab::TripTask> tasks;
    for (int i = 0; i < kTaskRows; ++i) {
        const railsim::Train& train = scenario.trains[static_cast<std::size_t>(i)];
        railgrab::TripTask task;
        task.from = StationOf(scenario, train.from);
        task.to = StationOf(scenario, train.to);
        task.travelDates = {date};
        task.trainCodes = {train.code};
        task.passengers = {{p.name, p.type, p.typeName, p.idTypeCode, p.idTypeName, p.idNo,
                            railgrab::TicketType::kAdult}};
        task.seats = {{"O"}};
        tasks.push_back(std::move(task));
    }
    return tasks;
}

std::string DistinctivePassword() {
    std::random_device random;
    std::string password = "Pw7-";
    for (int i = 0; i < 16; ++i) password += "0123456789abcdefghjkmnpqrstuvwxyz"[random() % 33];
    return password;
}

int QueriesAnswered(railsim::Simulator& sim) {
    int answered = 0;
    for (const railsim::Event& event : sim.Events()) answered += event.path == kQueryPath;
    return answered;
}

void LogInThroughWindow(const railgrab::MainWindow& window, const railsim::Account& account) {
    Control<QLineEdit>(window, "编辑框1")->setText(QString::fromStdString(account.userName));
    Control<QLineEdit>(window, "编辑框2")->setText(QString::fromStdString(account.password));
    auto* login = Control<QPushButton>(window, "超级按钮1");
    auto* panel = Control<QFrame>(window, "外形框1");
    login->click();
    WaitFor([&] { return panel->isVisible() && panel->isEnabled(); }, "the captcha panel");
    // The test scenario's captcha is passed by tiles 2 and 7.
    for (const char* tile : {"透明标签8", "透明标签13"}) {
        QTest::mouseClick(Control<QLabel>(window, tile), Qt::LeftButton);
    }
    Control<QPushButton>(window, "超级按钮3")->click();
    WaitFor([&] { return !login->isEnabled(); }, "the login");
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) Fail("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool secrets = mode == "secrets" && argc > 2;
    if (mode != "load" && !secrets) {
        std::fprintf(stderr, "usage: exit_child load | exit_child secrets <folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    railgrab::UseCjkFont(app);
    // A modal box would hold the script; its texts join the scanned output instead.
    std::string messages;
    railgrab::SetMessageSinkForTesting(
        [&messages](const std::string& text) { messages += text + "\n"; });
    // Closing while workers run asks first; the user here answers yes.
    railgrab::SetQuestionAnswerForTesting([&messages](const std::string& question) {
        messages += question + "\n";
        return true;
    });

    railsim::Scenario scenario = railgrab::testing::TestScenario();
    scenario.proxyCount = kProxiesPerRow;
    if (secrets) scenario.accounts.front().password = DistinctivePassword();
    SimService service(scenario, /*startProxies=*/true);
    railsim::Simulator& sim = service.Sim();
    StateDirToRemove() = std::filesystem::path(sim.CaFile()).parent_path().string();
    std::at_quick_exit(RemoveStateDir);

    const std::string date =
        QDate::currentDate().addDays(3).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    if (!secrets) {
        // No seats on the tasks' trains: every worker keeps polling instead of ordering.
        for (int i = 0; i < kTaskRows; ++i)
            sim.SetSeats(scenario.trains[i].code, date, "二等座", 0);
        sim.InjectFault(kQueryPath, {.kind = "latency", .milliseconds = kQueryLatencyMs});
    }

    // The program's parts, as RunProgram builds them; only the start-up cover is quicker.
    railgrab::ServiceSettings settings = service.Settings();
    settings.transport = railgrab::TransportConfig{sim.CaFile()};  // the program's time-outs
    auto client = std::make_shared<railgrab::ServiceClient>(settings);
    auto host = std::make_shared<railgrab::WindowGrabHost>();
    auto engine = std::make_shared<railgrab::GrabEngine>(client, host);
    railgrab::UiTimings timings;
    timings.startupTickMs = 100;
    timings.loginPauseMs = 50;
    timings.refreshPauseMs = 50;
    // With the secrets, the log goes to the daily files as the program's does; the parent test
    // has pointed the state folder at its own.
    auto window = std::make_unique<railgrab::MainWindow>(
        *client, *engine, *host, timings,
        secrets ? railgrab::KeepInDailyFiles(railgrab::LogFolderPath())
                : railgrab::LogLineKeeper());
    bool started = false;
    QObject::connect(window.get(), &railgrab::MainWindow::startupFinished,
                     [&started] { started = true; });
    window->show();
    WaitFor([&] { return started; }, "the end of the start-up");

    if (secrets) {
        LogInThroughWindow(*window, scenario.accounts.front());
    } else {
        std::string problem;
        if (!service.LogIn(*client, &problem)) Fail("login refused: " + problem);
    }

    auto* page = Control<railgrab::GrabPage>(*window, "GrabPage");
    for (const railgrab::TripTask& task : Tasks(scenario, date)) page->AppendTask(task);
    // Editing the count box hands the proxy controls to the engine; the start click hands it
    // the tasks.
    Control<QLineEdit>(*window, "编辑框6")->setText(QString::number(kProxiesPerRow));
    Control<QCheckBox>(*window, "选择框1")->click();
    if (page->TasksToGrab().size() != std::size_t{kTaskRows} || !host->ProxyGrabbingOn()) {
        Fail("the engine does not see the tasks and the proxy box");
    }

    sim.ClearEvents();
    Control<QPushButton>(*window, "超级按钮5")->click();
    // The launcher writes its line once every worker has been started.
    auto* log = Control<QPlainTextEdit>(*window, "编辑框5");
    WaitFor([&] { return log->toPlainText().contains(QStringLiteral("抢票开始")); },
            "the launch of the workers");
    if (secrets) {
        WaitFor([&] { return QueriesAnswered(sim) >= kWorkers; }, "a round of answered queries");
    }
    // Every counted query that the service has not answered yet is inside a request. Without
    // seats on the trains no worker orders, so all of them are still polling.
    int inRequests = 0;
    if (!secrets) {
        WaitFor(
            [&] {
                inRequests = static_cast<int>(engine->AttemptCount()) - QueriesAnswered(sim);
                return engine->RunningWorkers() == kWorkers && inRequests >= kWorkersInRequests;
            },
            "300 workers inside requests");
    }

    if (secrets) {
        const std::filesystem::path folder = argv[2];
        std::set<std::string> values;
        for (const std::string& cookies :
             {client->SessionCookies.Read(), client->OrderCookies.Read()}) {
            for (std::string& value : railgrab::testing::CookieValues(cookies)) {
                values.insert(std::move(value));
            }
        }
        for (const railsim::Event& event : sim.Events()) {
            if (!event.session.empty()) values.insert(event.session);
        }
        // The password first: the parent names it apart from the cookie values.
        std::string secretLines = scenario.accounts.front().password + "\n";
        for (const std::string& value : values) secretLines += value + "\n";
        WriteFile(folder / "secrets.txt", secretLines);
        WriteFile(folder / "shown.txt", log->toPlainText().toStdString() + "\n" + messages);
    } else {
        std::printf("closing with %d of %d workers inside requests\n", inRequests, kWorkers);
    }

    QTimer::singleShot(0, window.get(), &QWidget::close);
    QTimer::singleShot(kStepBoundMs, [] { Fail("the event loop did not end after the close"); });
    const int code = app.exec();
    railgrab::EndProgram(*engine, std::move(window), code);
}
