#pragma once

// A simulated service for tests that talk to it over real TLS: started in-process on free
// ports with its state in a fresh temporary folder, plus clients for it and a complete login.
// Qt-free, so the threaded tests can use it under ThreadSanitizer.

#include <memory>
#include <string>
#include <vector>

#include "service/service_client.h"
#include "simulator.h"

namespace railgrab::testing {

// A folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// The answer point of each captcha tile (1 to 8, row by row), as the login panel sends it.
std::string CaptchaAnswer(const std::vector<int>& tiles);

// The demo scenario with a fixed captcha (tiles 2 and 7), so that a login can succeed.
railsim::Scenario TestScenario();

class SimService {
  public:
    // Proxies (tinyproxy processes) start only when asked: most tests need none.
    explicit SimService(railsim::Scenario scenario = TestScenario(), bool startProxies = false);
    ~SimService();
    SimService(const SimService&) = delete;
    SimService& operator=(const SimService&) = delete;

    railsim::Simulator& Sim() { return *sim_; }
    const railsim::Scenario& Scenario() const { return scenario_; }
    // Settings of a client for this service: a stall time-out short enough for tests, and the
    // program's own connect time-out, as a first TLS handshake under ThreadSanitizer on a
    // loaded machine takes seconds.
    ServiceSettings Settings() const;
    std::unique_ptr<ServiceClient> MakeClient() const;
    // The answer that passes this scenario's captcha.
    std::string RightCaptchaAnswer() const;
    // Fetches a captcha and logs in with the scenario's first account. False with the
    // service's message when the login fails.
    bool LogIn(ServiceClient& client, std::string* message = nullptr) const;

  private:
    TempDir dir_;
    railsim::Scenario scenario_;
    std::unique_ptr<railsim::Simulator> sim_;
};

}  // namespace railgrab::testing
