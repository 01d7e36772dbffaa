#pragma once
// A simulated service with real TLS and real proxies, a client logged in to it with the proxy
// pool fetched, and a grab host that records what the engine shows. Shared by the grab
// tests, the soak and the grab benchmarks.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "grab/grab_host.h"
#include "grab/order_context.h"
#include "grab/proxy_health.h"
#include "grab/trip_task.h"
#include "route_scenario.h"
#include "route_task.h"
#include "service/service_client.h"
#include "simulator.h"

namespace railgrab::testing {

struct ScenePassenger {
    std::string name;
    std::string idNo;
    bool student = false;  // passenger type 3 (学生) instead of 1 (成人)
};

struct GrabSceneOptions {
    int proxyCount = 10;  // CheckUserViaProxy draws from the first ten entries
    std::vector<railsim::Train> trains;
    std::vector<ScenePassenger> passengers{{"张三", "110101199001011234"}};
    int accounts = 1;  // "grabber1".. each with all the passengers; one unpaid order each
    int queueSeconds = 0;
    // How long an exchange may go without progress. Connections get the program's own connect
    // time-out: a first TLS handshake under ThreadSanitizer on a loaded machine takes seconds.
    std::chrono::milliseconds requestTimeout{5000};
    bool recordAnswers = false;  // the simulator keeps each answer's body in its event log
    // Off: the service takes further orders from an account with an open one, so that only
    // the engine keeps a task to one order.
    bool oneOpenOrderPerAccount = true;
    std::vector<railsim::SaleOpening> openings;
    int clockOffsetMs = 0;  // the service's clock ahead of this machine's
    // The service's limit per address (queries a second, 0: none) and the ban after it.
    int queriesPerSecondLimit = 0;
    int banSeconds = 0;
    std::map<std::string, std::string> proxyFaults;  // see railsim::Scenario
};

class GrabScene {
  public:
    explicit GrabScene(GrabSceneOptions options);  // throws when start-up or login fails
    ~GrabScene();
    GrabScene(const GrabScene&) = delete;
    GrabScene& operator=(const GrabScene&) = delete;

    railsim::Simulator& Sim() { return *sim_; }
    const std::shared_ptr<ServiceClient>& Client() const { return client_; }
    // A travel date inside the sale window.
    const std::string& TravelDate() const { return travelDate_; }
    // Sets one class's tickets on the travel date, now or after `delay`.
    void SetSeats(const std::string& train, const std::string& seatClass, int count,
                  std::chrono::milliseconds delay = std::chrono::milliseconds(0));

    // A task as the order setup window builds it, for the scene's passenger `passenger` on
    // the travel date.
    TripTask Task(const std::string& trainCode, std::vector<SeatWish> seats,
                  std::size_t passenger = 0, TicketType ticketType = TicketType::kAdult) const;

    // The order context of a worker that sees 二等座 (seat code O) on `trainCode`: the task
    // task's values plus the train's tokens from a grab query made by `client`, whose result
    // goes to `queryResult` when given.
    OrderContext SecondClassOrder(ServiceClient& client, const std::string& trainCode,
                                  StepResult* queryResult = nullptr, std::size_t passenger = 0,
                                  TicketType ticketType = TicketType::kAdult) const;

    // A fresh client on the same service, logged in to account `account` (from 0), pool
    // fetched.
    std::shared_ptr<ServiceClient> LoggedInClient(int account = 0) const;

  private:
    GrabSceneOptions options_;
    std::filesystem::path stateDir_;
    std::unique_ptr<railsim::Simulator> sim_;
    std::shared_ptr<ServiceClient> client_;
    std::string travelDate_;
};

// A client of a simulated service (addresses and CA as the simulator reports them), logged in
// to the scene account `account` (from 0), its proxy pool fetched when `fetchProxies`, with a
// fresh connection per request when `freshConnections`. Throws when the login fails.
std::shared_ptr<ServiceClient> LogInClient(const std::string& serviceBase,
                                           const std::string& providerBase,
                                           const std::string& caFile, int account,
                                           bool fetchProxies,
                                           std::chrono::milliseconds requestTimeout,
                                           bool freshConnections = false);
// Logs `client` in to the scene account `account` once more: a new session. Throws when the
// login fails.
void LogIn(ServiceClient& client, int account);
// Today plus `days`, "yyyy-MM-dd" (the scene travels three days ahead).
std::string SceneDate(int days);
// A task as the order setup window builds it, for a VNP -> AOH train.
TripTask SceneTask(const ScenePassenger& passenger, const std::string& trainCode,
                   std::vector<SeatWish> seats, const std::string& travelDate,
                   TicketType ticketType = TicketType::kAdult);
// The tasks handed to the engine in this order, task k (from 1) with the identity k.
std::vector<KeyedTripTask> KeyedTasks(std::vector<TripTask> tasks);

// The scene's scenario: `accounts` accounts with the passengers, captcha tile 1 right.
railsim::Scenario SceneScenario(const GrabSceneOptions& options);

// One 状态 cell change as the recording window received it.
struct ShownStatus {
    std::uint64_t key = 0;
    std::string text;
    std::chrono::steady_clock::time_point at;
};

// The engine's window, recorded. Thread-safe; waits are bounded.
class RecordingHost : public GrabHost {
  public:
    void SetProxy(bool on, std::string countText);
    // Called on every ProxyCountText read with the number of that read (from 1).
    void OnProxyCountRead(std::function<void(int)> hook);
    // Called with every 状态 text shown, on the thread that shows it, before it returns.
    void OnStatusShown(std::function<void(const std::string&)> hook);

    bool ProxyGrabbingOn() override;
    std::string ProxyCountText() override;
    std::string BackTrainDate() override;
    void AppendLog(const std::string& line) override;
    void ShowAttemptCount(std::int64_t count) override;
    void EnableStartButton() override;
    void ReportPurchase(const PurchaseReport& report) override;
    void ReportSessionExpired() override;
    void ShowTaskStatus(std::uint64_t key, const std::string& text) override;
    void ShowProxyCounts(int working, int failed) override;

    std::vector<std::string> Log() const;
    // The proxy counts shown, in order.
    std::vector<ProxyCounts> ProxyCountsShown() const;
    std::vector<PurchaseReport> Purchases() const;
    int SessionExpiries() const;
    // The status texts shown for the row `key`, in order, and every change with its time.
    std::vector<std::string> StatusesOf(std::uint64_t key) const;
    std::vector<ShownStatus> Statuses() const;
    std::vector<std::int64_t> ShownCounts() const;
    int StartButtonEnables() const;
    // Waits until `count` log lines contain `mark`; false after `timeout`.
    bool WaitForLines(const std::string& mark, std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool proxyOn_ = false;
    std::string proxyCount_ = "20";
    std::function<void(int)> proxyCountHook_;
    int proxyCountReads_ = 0;
    std::function<void(const std::string&)> statusHook_;
    std::vector<std::string> log_;
    std::vector<std::int64_t> shown_;
    int enables_ = 0;
    std::vector<PurchaseReport> purchases_;
    int expiries_ = 0;
    std::vector<ShownStatus> statuses_;
    std::vector<ProxyCounts> proxyCounts_;
};

// Polls `done` every 10 ms until it holds or `timeout` passes.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Events of the given path suffix ("/otn/login/checkUser"), in arrival order.
std::vector<railsim::Event> EventsOf(const std::vector<railsim::Event>& events,
                                     const std::string& pathSuffix);
// One line per event, "path -> outcome", for failure messages.
std::string Describe(const std::vector<railsim::Event>& events);
// The paths of the events with the "/otn/" prefix removed, for sequence checks.
std::vector<std::string> PathSequence(const std::vector<railsim::Event>& events);

}  // namespace railgrab::testing
