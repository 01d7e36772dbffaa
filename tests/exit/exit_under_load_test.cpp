// Closing the main window while some 300 grab workers are inside requests ends the process
// normally, every time: the exit routine asks the workers to stop and ends the process without
// waiting for them, so nothing they still use may be torn down under them. Each run is a
// fresh process (exit_child load) because the thing under test is the end of a process.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "child_process.h"
#include "sim_fixture.h"

namespace railgrab::testing {
namespace {

constexpr int kRuns = 20;

TEST(ExitUnderLoad, ClosingTheWindowWithWorkersInsideRequestsEndsNormally) {
    const TempDir dir;
    int normalEnds = 0;
    for (int run = 1; run <= kRuns; ++run) {
        const std::string output = dir.Path() + "/run-" + std::to_string(run) + ".txt";
        ChildEnd end;
        {
            ChildProcess child({EXIT_CHILD_PROGRAM, "load"}, output);
            end = child.Wait(std::chrono::seconds(120), SIGKILL);
        }
        const std::string printed = ReadWholeFile(output);
        EXPECT_TRUE(end.EndedNormally()) << "run " << run << ": " << end.Describe() << "\n"
                                         << printed;
        // The child says how many workers were inside requests when it closed the window.
        EXPECT_NE(printed.find("closing with"), std::string::npos) << "run " << run << ":\n"
                                                                   << printed;
        normalEnds += end.EndedNormally() ? 1 : 0;
        if (run == 1 || !end.EndedNormally()) std::printf("run %d: %s", run, printed.c_str());
    }
    std::printf("%d of %d runs ended normally\n", normalEnds, kRuns);
}

}  // namespace
}  // namespace railgrab::testing
