#include "grab_scene.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

namespace railgrab::testing {

namespace {

constexpr const char* kPassword = "secret-1";

std::string UserName(int account) {
    return "grabber" + std::to_string(account + 1);
}
// The centre of captcha tile 1, the only right tile of the scene's account.
constexpr const char* kCaptchaAnswer = "38.5,40";

}  // namespace

std::string SceneDate(int days) {
    using namespace std::chrono;
    const year_month_day date{floor<std::chrono::days>(system_clock::now()) +
                              std::chrono::days(days)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

namespace {

std::filesystem::path FreshStateDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "railgrab-grab-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    return pattern;
}

}  // namespace

railsim::Scenario SceneScenario(const GrabSceneOptions& options) {
    railsim::Scenario scenario;
    for (int a = 0; a < options.accounts; ++a) {
        railsim::Account account{UserName(a), kPassword, {}};
        for (const ScenePassenger& passenger : options.passengers) {
            railsim::Passenger p;
            p.name = passenger.name;
            p.idNo = passenger.idNo;
            if (passenger.student) {
                p.type = "3";
                p.typeName = "学生";
            }
            account.passengers.push_back(p);
        }
        scenario.accounts.push_back(account);
    }
    scenario.trains = options.trains;
    scenario.captchaRightTiles = {1};
    scenario.queueSeconds = options.queueSeconds;
    scenario.proxyCount = options.proxyCount;
    scenario.maxCancelsPerDay = 1000;
    scenario.oneOpenOrderPerAccount = options.oneOpenOrderPerAccount;
    scenario.openings = options.openings;
    scenario.clockOffsetMs = options.clockOffsetMs;
    scenario.queriesPerSecondLimit = options.queriesPerSecondLimit;
    scenario.banSeconds = options.banSeconds;
    scenario.proxyFaults = options.proxyFaults;
    return scenario;
}

std::shared_ptr<ServiceClient> LogInClient(const std::string& serviceBase,
                                           const std::string& providerBase,
                                           const std::string& caFile, int account,
                                           bool fetchProxies,
                                           std::chrono::milliseconds requestTimeout,
                                           bool freshConnections) {
    ServiceSettings settings;
    settings.serviceBase = serviceBase;
    settings.proxySourceBase = providerBase;
    settings.transport.caFile = caFile;
    settings.transport.stallTimeout = requestTimeout;
    settings.transport.freshConnections = freshConnections;
    auto client = std::make_shared<ServiceClient>(settings);
    LogIn(*client, account);
    if (fetchProxies) client->FetchProxyList();
    return client;
}

void LogIn(ServiceClient& client, int account) {
    // A loaded machine (sanitizer builds, the soak) can time a login step out: try again
    // with a fresh picture, as a user would.
    StepResult result{StepOutcome::kNoAnswer, {}};
    for (int attempt = 0; attempt < 3 && !result.Ok(); ++attempt) {
        client.GetCaptchaImage();
        result = client.Login(UserName(account), kPassword, kCaptchaAnswer);
    }
    if (!result.Ok()) {
        throw std::runtime_error("login to the simulated service failed: " + FailureText(result));
    }
}

GrabScene::GrabScene(GrabSceneOptions options)
    : options_(std::move(options)), stateDir_(FreshStateDir()), travelDate_(SceneDate(3)) {
    const railsim::Scenario scenario = SceneScenario(options_);
    railsim::SimOptions simOptions;
    simOptions.stateDir = stateDir_.string();
    simOptions.startProxies = options_.proxyCount > 0;
    simOptions.recordAnswers = options_.recordAnswers;
    simOptions.scenario = scenario;
    sim_ = std::make_unique<railsim::Simulator>(simOptions);
    client_ = LoggedInClient();
}

GrabScene::~GrabScene() {
    sim_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(stateDir_, ignored);
}

std::shared_ptr<ServiceClient> GrabScene::LoggedInClient(int account) const {
    return LogInClient(sim_->ServiceBase(), sim_->ProviderBase(), sim_->CaFile(), account,
                       options_.proxyCount > 0, options_.requestTimeout);
}

void GrabScene::SetSeats(const std::string& train, const std::string& seatClass, int count,
                         std::chrono::milliseconds delay) {
    sim_->SetSeats(train, travelDate_, seatClass, count, delay);
}

TripTask GrabScene::Task(const std::string& trainCode, std::vector<SeatWish> seats,
                         std::size_t passenger, TicketType ticketType) const {
    return SceneTask(options_.passengers.at(passenger), trainCode, std::move(seats), travelDate_,
                     ticketType);
}

OrderContext GrabScene::SecondClassOrder(ServiceClient& client, const std::string& trainCode,
                                         StepResult* queryResult, std::size_t passenger,
                                         TicketType ticketType) const {
    OrderContext context = TaskContextOf(Task(trainCode, {{"O"}}, passenger, ticketType));
    std::vector<TrainRecord> trains;
    std::string from = context.fromStationTelecode;
    std::string to = context.toStationTelecode;
    const StepResult result =
        client.QueryTicketsForGrab(context.purpose == TicketPurpose::kStudent, context.trainDate,
                                   from, to, {trainCode}, trains, false, 0);
    if (queryResult) *queryResult = result;
    const TrainRecord train = trains.empty() ? TrainRecord{} : trains.front();
    context.seatType = "O";
    context.trainNo = train.TrainNo;
    context.secretStr = train.SecretStr;
    context.leftTicket = train.LeftTicketStr;
    context.trainLocation = train.TrainLocation;
    return context;
}

TripTask SceneTask(const ScenePassenger& p, const std::string& trainCode,
                   std::vector<SeatWish> seats, const std::string& travelDate,
                   TicketType ticketType) {
    TripTask task = RouteTask(trainCode, travelDate,
                              {p.name, p.student ? "3" : "1", p.student ? "学生" : "成人", "1",
                               "中国居民身份证", p.idNo, ticketType},
                              std::move(seats));
    task.purpose =
        ticketType == TicketType::kStudent ? TicketPurpose::kStudent : TicketPurpose::kAdult;
    return task;
}

std::vector<KeyedTripTask> KeyedTasks(std::vector<TripTask> tasks) {
    std::vector<KeyedTripTask> keyed;
    for (TripTask& task : tasks) keyed.push_back({keyed.size() + 1, std::move(task)});
    return keyed;
}

void RecordingHost::SetProxy(bool on, std::string countText) {
    const std::lock_guard lock(mutex_);
    proxyOn_ = on;
    proxyCount_ = std::move(countText);
}

void RecordingHost::OnProxyCountRead(std::function<void(int)> hook) {
    const std::lock_guard lock(mutex_);
    proxyCountHook_ = std::move(hook);
}

bool RecordingHost::ProxyGrabbingOn() {
    const std::lock_guard lock(mutex_);
    return proxyOn_;
}

std::string RecordingHost::ProxyCountText() {
    std::function<void(int)> hook;
    int read = 0;
    std::string text;
    {
        const std::lock_guard lock(mutex_);
        hook = proxyCountHook_;
        read = ++proxyCountReads_;
        text = proxyCount_;
    }
    if (hook) hook(read);  // outside the lock: the hook may call back into the engine
    return text;
}

std::string RecordingHost::BackTrainDate() {
    return SceneDate(0);
}

void RecordingHost::AppendLog(const std::string& line) {
    {
        const std::lock_guard lock(mutex_);
        log_.push_back(line);
    }
    changed_.notify_all();
}

void RecordingHost::ShowAttemptCount(std::int64_t count) {
    const std::lock_guard lock(mutex_);
    shown_.push_back(count);
}

void RecordingHost::EnableStartButton() {
    const std::lock_guard lock(mutex_);
    ++enables_;
}

void RecordingHost::ReportPurchase(const PurchaseReport& report) {
    const std::lock_guard lock(mutex_);
    purchases_.push_back(report);
}

void RecordingHost::ReportSessionExpired() {
    const std::lock_guard lock(mutex_);
    ++expiries_;
}

std::vector<PurchaseReport> RecordingHost::Purchases() const {
    const std::lock_guard lock(mutex_);
    return purchases_;
}

int RecordingHost::SessionExpiries() const {
    const std::lock_guard lock(mutex_);
    return expiries_;
}

void RecordingHost::ShowTaskStatus(std::uint64_t key, const std::string& text) {
    const auto now = std::chrono::steady_clock::now();
    std::function<void(const std::string&)> hook;
    {
        const std::lock_guard lock(mutex_);
        statuses_.push_back({key, text, now});
        hook = statusHook_;
    }
    if (hook) hook(text);  // outside the lock, on the worker's thread
}

void RecordingHost::ShowProxyCounts(int working, int failed) {
    const std::lock_guard lock(mutex_);
    proxyCounts_.push_back({working, failed});
}

std::vector<ProxyCounts> RecordingHost::ProxyCountsShown() const {
    const std::lock_guard lock(mutex_);
    return proxyCounts_;
}

void RecordingHost::OnStatusShown(std::function<void(const std::string&)> hook) {
    const std::lock_guard lock(mutex_);
    statusHook_ = std::move(hook);
}

std::vector<std::string> RecordingHost::StatusesOf(std::uint64_t key) const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const ShownStatus& status : statuses_) {
        if (status.key == key) texts.push_back(status.text);
    }
    return texts;
}

std::vector<ShownStatus> RecordingHost::Statuses() const {
    const std::lock_guard lock(mutex_);
    return statuses_;
}

std::vector<std::string> RecordingHost::Log() const {
    const std::lock_guard lock(mutex_);
    return log_;
}

std::vector<std::int64_t> RecordingHost::ShownCounts() const {
    const std::lock_guard lock(mutex_);
    return shown_;
}

int RecordingHost::StartButtonEnables() const {
    const std::lock_guard lock(mutex_);
    return enables_;
}

bool RecordingHost::WaitForLines(const std::string& mark, std::size_t count,
                                 std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        std::size_t found = 0;
        for (const std::string& line : log_) found += line.find(mark) != std::string::npos;
        return found >= count;
    });
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::vector<railsim::Event> EventsOf(const std::vector<railsim::Event>& events,
                                     const std::string& pathSuffix) {
    std::vector<railsim::Event> matching;
    for (const railsim::Event& event : events) {
        if (event.path.size() >= pathSuffix.size() &&
            event.path.compare(event.path.size() - pathSuffix.size(), pathSuffix.size(),
                               pathSuffix) == 0) {
            matching.push_back(event);
        }
    }
    return matching;
}

std::string Describe(const std::vector<railsim::Event>& events) {
    std::string text;
    for (const railsim::Event& event : events) {
        text +=
            event.method + " " + event.path + " [" + event.source + "] -> " + event.outcome + "\n";
    }
    return text;
}

std::vector<std::string> PathSequence(const std::vector<railsim::Event>& events) {
    std::vector<std::string> paths;
    for (const railsim::Event& event : events) {
        const std::string prefix = "/otn/";
        paths.push_back(event.path.rfind(prefix, 0) == 0 ? event.path.substr(prefix.size())
                                                         : event.path);
    }
    return paths;
}

}  // namespace railgrab::testing
