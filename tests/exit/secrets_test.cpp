// The password and the session cookies never show: not in the log box, not in a message, not
// in anything the program prints (a crash message included, since a crash prints to the same
// output), not in the daily log files, which hold no identity number either. The scripted child
// logs in through the window with a password of its own making and grabs; it hands the secrets over
// in a file, never on its output.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "sim_fixture.h"

namespace railgrab::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// Names the secret without showing it, so a failure does not print it either.
std::string SecretName(std::size_t index) {
    return index == 0 ? "the password" : "secret #" + std::to_string(index) + " (a cookie value)";
}

void ExpectNoSecretIn(const std::string& text, const std::string& where,
                      const std::vector<std::string>& secrets) {
    for (std::size_t i = 0; i < secrets.size(); ++i) {
        EXPECT_EQ(text.find(secrets[i]), std::string::npos)
            << SecretName(i) << " appears in " << where;
    }
}

// Every daily log file under the state folder `stateHome`, one after the other; empty when
// there is none.
std::string LogFilesText(const std::string& stateHome) {
    const std::filesystem::path folder = std::filesystem::path(stateHome) / "railgrab" / "logs";
    std::string text;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        text += ReadWholeFile(entry.path().string());
    }
    return text;
}

// The passenger of the test scenario, whose number the grab list holds.
std::string PassengerIdNumber() {
    return TestScenario().accounts.front().passengers.front().idNo;
}

bool HoldsASecret(const std::string& text, const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets) {
        if (text.find(secret) != std::string::npos) return true;
    }
    return false;
}

TEST(SecretsNeverShown, LogBoxMessagesAndOutputWhileGrabbing) {
    const TempDir dir;
    // The child keeps its log where the program keeps it, in the state folder.
    ::setenv("XDG_STATE_HOME", dir.Path().c_str(), 1);
    const std::string output = dir.Path() + "/output.txt";
    ChildEnd end;
    {
        ChildProcess child({EXIT_CHILD_PROGRAM, "secrets", dir.Path()}, output);
        end = child.Wait(std::chrono::seconds(150), SIGKILL);
    }
    const std::string printed = ReadWholeFile(output);
    const std::vector<std::string> secrets = Lines(ReadWholeFile(dir.Path() + "/secrets.txt"));
    const std::string shown = ReadWholeFile(dir.Path() + "/shown.txt");

    EXPECT_TRUE(end.EndedNormally())
        << end.Describe() << "\n"
        << (HoldsASecret(printed, secrets) ? "(output withheld: it holds a secret)" : printed);
    // The password and at least the session cookie of the login.
    ASSERT_GE(secrets.size(), 2u) << "the child wrote no secrets";
    EXPECT_FALSE(shown.empty()) << "the child wrote no log box text";
    ExpectNoSecretIn(shown, "the log box or a message", secrets);
    ExpectNoSecretIn(printed, "the program's output", secrets);
    const std::string logged = LogFilesText(dir.Path());
    EXPECT_NE(logged.find("抢票开始！"), std::string::npos) << "the log file missed lines";
    ExpectNoSecretIn(logged, "the log files", secrets);
    EXPECT_EQ(logged.find(PassengerIdNumber()), std::string::npos) << "an identity number logged";
}

TEST(SecretsNeverShown, OutputOfTheRealProgram) {
    railsim::Scenario scenario = TestScenario();
    scenario.proxyCount = 3;
    scenario.accounts.front().password = "Pw7-real-program-k3v9q";
    SimService service(scenario, /*startProxies=*/true);
    // A session exists in the service, so its value can be looked for too.
    const std::unique_ptr<ServiceClient> other = service.MakeClient();
    ASSERT_TRUE(service.LogIn(*other));

    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const TempDir dir;
    // A config folder of its own: the user's kept list stays untouched, and a railgrab the
    // user runs does not take this start for a second one. Its socket goes with the folder.
    ::setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    ::setenv("XDG_STATE_HOME", dir.Path().c_str(), 1);
    const std::string output = dir.Path() + "/output.txt";
    ChildEnd end;
    {
        ChildProcess program(
            {RAILGRAB_PROGRAM, "--service-base", service.Sim().ServiceBase(), "--proxy-source",
             service.Sim().ProviderBase(), "--ca-file", service.Sim().CaFile()},
            output);
        // With proxies on offer the program stays up; it is stopped as a desktop session
        // would stop it.
        end = program.Wait(std::chrono::seconds(4), SIGTERM);
    }
    EXPECT_TRUE(end.stillRunning) << "the program ended by itself: " << end.Describe();

    std::vector<std::string> secrets = {scenario.accounts.front().password};
    for (const railsim::Event& event : service.Sim().Events()) {
        if (!event.session.empty()) secrets.push_back(event.session);
    }
    ExpectNoSecretIn(ReadWholeFile(output), "the output of railgrab", secrets);
    const std::string logged = LogFilesText(dir.Path());
    EXPECT_NE(logged.find("欢迎使用本软件"), std::string::npos) << "no daily log file";
    ExpectNoSecretIn(logged, "the log files of railgrab", secrets);
}

}  // namespace
}  // namespace railgrab::testing
