// The window's calls, one after another on the call pool, reach the simulated service over one
// kept connection; a link emulator in front of the service (no delay) counts the connections.

#include <gtest/gtest.h>

#include <future>
#include <string>

#include "link_emulator.h"
#include "service/service_exchange.h"
#include "sim_fixture.h"
#include "ui/call_pool.h"

namespace railgrab {
namespace {

TEST(CallPoolConnectionTest, CallsOneAfterAnotherShareOneConnection) {
    const testing::SimService service;
    const std::string base = service.Settings().serviceBase;
    railsim::LinkEmulator link("127.0.0.1", std::stoi(base.substr(base.rfind(':') + 1)),
                               std::chrono::milliseconds(0));
    link.Start();
    ServiceSettings settings = service.Settings();
    settings.serviceBase = "https://" + link.Address();
    SharedCookies cookies;
    CallPool pool(4);
    for (int call = 0; call < 3; ++call) {
        std::promise<bool> answered;
        ASSERT_TRUE(pool.Start([&] {
            answered.set_value(
                PostForm(settings, cookies, "/otn/login/checkUser", "_json_att=").answered);
        }));
        EXPECT_TRUE(answered.get_future().get()) << call;
    }
    EXPECT_EQ(link.Accepted(), 1u);
}

}  // namespace
}  // namespace railgrab
