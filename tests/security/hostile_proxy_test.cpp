// A proxy on the downloaded list may be hostile. Whatever it does, an exchange through it must
// fail, nothing it answers may be taken for the service's answer, and the session cookie must
// never reach it readable.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <thread>

#include "hostile_proxy.h"
#include "sim/support/tls_material.h"
#include "transport/web_request.h"

namespace railgrab {
namespace {

using testing::HostileProxy;

constexpr char kSessionCookies[] = "JSESSIONID=S3cretSess10n; tk=T0kenV4lue";

class HostileProxyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("railgrab-hostile-" + std::to_string(::getpid()));
        const auto genuine = railsim::EnsureTlsMaterial((dir_ / "genuine").string());
        // The man in the middle has a certificate for the right address, signed by a CA
        // the program does not trust.
        mitm_ = railsim::MakeFreshTlsMaterial((dir_ / "mitm").string(), "intercepting CA");
        config_.caFile = genuine.caCert;
        config_.connectTimeout = std::chrono::milliseconds(3000);
        config_.stallTimeout = std::chrono::milliseconds(3000);

        server_ = std::make_unique<httplib::SSLServer>(genuine.serverCert.c_str(),
                                                       genuine.serverKey.c_str());
        server_->Get("/otn/leftTicket/queryZ", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "route=r1; Path=/");
            res.set_content("{\"data\":{\"result\":[\"genuine\"]}}", "application/json");
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        serverThread_ = std::thread([this] { server_->listen_after_bind(); });
    }

    void TearDown() override {
        server_->stop();
        serverThread_.join();
        std::filesystem::remove_all(dir_);
    }

    std::string Url() const {
        return "https://127.0.0.1:" + std::to_string(port_) + "/otn/leftTicket/queryZ";
    }

    std::filesystem::path dir_;
    railsim::TlsFiles mitm_;
    TransportConfig config_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread serverThread_;
    int port_ = 0;
};

TEST_F(HostileProxyTest, GenuineServiceAnswersDirectly) {
    SharedCookies cookies(kSessionCookies);
    EXPECT_EQ(WebRequest({.url = Url(), .cookies = &cookies}, config_),
              "{\"data\":{\"result\":[\"genuine\"]}}");
    EXPECT_EQ(cookies.Read(), "route=r1; JSESSIONID=S3cretSess10n; tk=T0kenV4lue");
}

TEST_F(HostileProxyTest, EveryExchangeThroughAHostileProxyFailsAndLeaksNothing) {
    const struct {
        const char* name;
        HostileProxy::Kind kind;
    } cases[] = {
        {"man in the middle", HostileProxy::Kind::ManInTheMiddle},
        {"garbage", HostileProxy::Kind::Garbage},
        {"forged plain answer", HostileProxy::Kind::ForgedAnswer},
    };
    // A direct exchange first leaves a TLS session for this server that later connections
    // resume; a proxy in the middle has no use of it.
    SharedCookies direct(kSessionCookies);
    ASSERT_NE(WebRequest({.url = Url(), .cookies = &direct}, config_), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostileProxy proxy(c.kind, mitm_.serverCert, mitm_.serverKey);
        SharedCookies cookies(kSessionCookies);

        const std::string body =
            WebRequest({.url = Url(), .cookies = &cookies, .proxy = proxy.Address()}, config_);

        EXPECT_EQ(body, "") << "an answer through a hostile proxy was accepted";
        EXPECT_EQ(cookies.Read(), kSessionCookies) << "the proxy changed the session cookies";
        EXPECT_GE(proxy.Connections(), 1) << "the request did not go through the proxy";
        for (const char* secret : {"S3cretSess10n", "T0kenV4lue"}) {
            EXPECT_EQ(proxy.ReceivedRaw().find(secret), std::string::npos);
            EXPECT_EQ(proxy.ReceivedDecrypted().find(secret), std::string::npos);
        }
        EXPECT_EQ(proxy.ReceivedDecrypted(), "") << "the client finished a handshake it should not";
    }
}

}  // namespace
}  // namespace railgrab
