// Answers that would hold a worker or its memory without bound: over-long bodies, bodies
// whose storage cannot be had, and answers that trickle in without ever stalling. Its own
// program, because it replaces the global operator new to make allocations fail on demand.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "test_servers.h"
#include "tls_material.h"
#include "transport/web_request.h"

namespace {

// Allocations above this size fail on the thread that set it; 0: none fail. The transfer's
// callbacks run on the calling thread, the servers on threads of their own.
thread_local std::size_t g_failAbove = 0;

void* Allocate(std::size_t size) {
    if (g_failAbove != 0 && size > g_failAbove) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

// Every form of the plain allocation functions is replaced, so that all of them pair with one
// another also where a sanitizer brings its own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace railgrab;
using railtest::HttpsTestServer;
using railtest::RawTlsServer;

class AnswerBoundsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<railtest::TempDir>();
        tls_ = std::make_unique<railsim::TlsFiles>(railsim::EnsureTlsMaterial(dir_->Sub("tls")));
        server_ = std::make_unique<HttpsTestServer>(*tls_);
        // "/bytes/<n>": n bytes with their length announced; "/chunked/<n>": the same in
        // chunks, so that the size is only known as it arrives.
        server_->Server().Get(
            R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
                res.set_header("Set-Cookie", "big=1");
                res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
            });
        server_->Server().Get(
            R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
                const std::size_t total = std::stoul(req.matches[1]);
                res.set_chunked_content_provider("text/plain", [total](std::size_t offset,
                                                                       httplib::DataSink& sink) {
                    const std::string piece(std::min<std::size_t>(64 * 1024, total - offset), 'x');
                    if (!sink.write(piece.data(), piece.size())) return false;
                    if (offset + piece.size() == total) sink.done();
                    return true;
                });
            });
        server_->Start();
    }
    static void TearDownTestSuite() {
        server_.reset();
        tls_.reset();
        dir_.reset();
    }
    static TransportConfig Config() {
        TransportConfig c;
        c.caFile = tls_->caCert;
        c.connectTimeout = std::chrono::milliseconds(5000);
        c.stallTimeout = std::chrono::milliseconds(5000);
        return c;
    }
    static WebAnswer Get(const std::string& path, SharedCookies* cookies = nullptr) {
        WebRequestArgs a;
        a.url = server_->Base() + path;
        a.cookies = cookies;
        return SendWebRequest(a, Config());
    }

    static std::unique_ptr<railtest::TempDir> dir_;
    static std::unique_ptr<railsim::TlsFiles> tls_;
    static std::unique_ptr<HttpsTestServer> server_;
};

std::unique_ptr<railtest::TempDir> AnswerBoundsTest::dir_;
std::unique_ptr<railsim::TlsFiles> AnswerBoundsTest::tls_;
std::unique_ptr<HttpsTestServer> AnswerBoundsTest::server_;

TEST_F(AnswerBoundsTest, BodyUpToTheLimitArrivesOneByteMoreIsNoAnswer) {
    const std::string limit = std::to_string(kMaxAnswerBytes);
    const std::string over = std::to_string(kMaxAnswerBytes + 1);
    for (const std::string kind : {"/bytes/", "/chunked/"}) {
        SCOPED_TRACE(kind);
        const WebAnswer whole = Get(kind + limit);
        EXPECT_TRUE(whole.answered) << whole.error;
        EXPECT_EQ(kMaxAnswerBytes, whole.body.size());

        SharedCookies cookies("a = 1");
        const WebAnswer tooLong = Get(kind + over, &cookies);
        EXPECT_FALSE(tooLong.answered);
        EXPECT_EQ("answer larger than 16 MiB", tooLong.error);
        EXPECT_TRUE(tooLong.body.empty());
        EXPECT_EQ("a=1", cookies.Read());  // like any failed exchange: normalised, nothing new
    }
}

// The body's storage cannot grow: the transfer ends without an answer instead of an exception
// unwinding through libcurl.
TEST_F(AnswerBoundsTest, AllocationFailureWhileReceivingIsNoAnswer) {
    WebAnswer answer;
    g_failAbove = 1024 * 1024;
    EXPECT_NO_THROW(answer = Get("/chunked/" + std::to_string(4 * 1024 * 1024)));
    g_failAbove = 0;
    EXPECT_FALSE(answer.answered);
    EXPECT_EQ("out of memory while receiving the answer", answer.error);
    // The same request with memory to spare.
    EXPECT_TRUE(Get("/chunked/" + std::to_string(4 * 1024 * 1024)).answered);
}

// A body byte every 50 ms never trips the stall time-out; the limit on the whole exchange ends
// it long before the last byte (ten seconds away) would arrive.
TEST_F(AnswerBoundsTest, TricklingAnswerIsCutByTheTotalTimeLimit) {
    const std::string body(200, 'x');
    RawTlsServer trickle(*tls_,
                         "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\nConnection: close\r\n\r\n" + body,
                         RawTlsServer::kTrickle);
    WebRequestArgs a;
    a.url = trickle.Base() + "/slow";
    TransportConfig c = Config();
    c.stallTimeout = std::chrono::milliseconds(2000);
    c.totalTimeout = std::chrono::milliseconds(1000);
    const WebAnswer answer = SendWebRequest(a, c);
    EXPECT_FALSE(answer.answered);
    EXPECT_FALSE(answer.error.empty());
    EXPECT_TRUE(answer.body.empty());
}

}  // namespace
