/*
 * Runs a simulator inside the test process and makes clients that point at it. The SimService
 * constructor settles the captcha tiles before it copies the scenario into the simulator, so LogIn
 * can work out the right answer from the stored scenario. Settings takes its addresses and CA file
 * from the running simulator.
 */
#include "sim_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace railgrab::testing {

TempDir::TempDir() {
    // mkdtemp overwrites the X's in place, so the pattern must be a writable string.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "railgrab-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string CaptchaAnswer(const std::vector<int>& tiles) {
    static const char* const kPoints[] = {"38.5,40",    "110.5,35", "180,42",  "253,50",
                                          "33.5,111.5", "109,110",  "182,115", "255,117"};
    std::string answer;
    for (const int tile : tiles) {
        // Other numbers would index outside the table. Tiles {2, 7} give "110.5,35,182,115".
        if (tile < 1 || tile > 8) continue;
        if (!answer.empty()) answer += ",";
        answer += kPoints[tile - 1];
    }
    return answer;
}

railsim::Scenario TestScenario() {
    railsim::Scenario scenario = railsim::Scenario::Demo();
    scenario.captchaRightTiles = {2, 7};
    return scenario;
}

SimService::SimService(railsim::Scenario scenario, bool startProxies)
    : scenario_(std::move(scenario)) {
    if (scenario_.captchaRightTiles.empty()) scenario_.captchaRightTiles = {2, 7};
    railsim::SimOptions options;
    // dir_ is declared before sim_ and so destroyed after it: the folder outlasts the simulator.
    options.stateDir = dir_.Path();
    options.startProxies = startProxies;
    options.scenario = scenario_;
    sim_ = std::make_unique<railsim::Simulator>(std::move(options));
}

SimService::~SimService() = default;

ServiceSettings SimService::Settings() const {
    ServiceSettings settings;
    settings.serviceBase = sim_->ServiceBase();
    settings.proxySourceBase = sim_->ProviderBase();
    settings.transport.caFile = sim_->CaFile();
    settings.transport.stallTimeout = std::chrono::seconds(10);
    return settings;
}

std::unique_ptr<ServiceClient> SimService::MakeClient() const {
    return std::make_unique<ServiceClient>(Settings());
}

std::string SimService::RightCaptchaAnswer() const {
    return CaptchaAnswer(scenario_.captchaRightTiles);
}

bool SimService::LogIn(ServiceClient& client, std::string* message) const {
    if (scenario_.accounts.empty()) throw std::logic_error("the scenario has no account");
    const railsim::Account& account = scenario_.accounts.front();
    // The returned picture is unused, as the answer comes from the scenario's tiles.
    client.GetCaptchaImage();
    const StepResult result =
        client.Login(account.userName, account.password, RightCaptchaAnswer());
    if (!result.Ok() && message) *message = FailureText(result);
    return result.Ok();
}

}  // namespace railgrab::testing
