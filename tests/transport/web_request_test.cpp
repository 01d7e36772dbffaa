// WebRequest against loopback HTTPS servers and a real tinyproxy.
#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "test_servers.h"
#include "tinyproxy_process.h"
#include "tls_material.h"
#include "transport/web_request.h"

using namespace railgrab;
using railtest::HttpsTestServer;
using railtest::RawTlsServer;

namespace {

// One set of TLS material and servers for the whole program.
class WebRequestTest : public ::testing::Test {
  protected:
    // GoogleTest runs this once per suite, so it runs for WebRequestTest and again for
    // SetCookieLines, which inherits it. The static pointers are then assigned anew after the
    // earlier suite's teardown, so nothing a test keeps may outlive its suite.
    static void SetUpTestSuite() {
        dir_ = new railtest::TempDir();
        tls_ = new railsim::TlsFiles(railsim::EnsureTlsMaterial(dir_->Sub("trusted")));
        server_ = new HttpsTestServer(*tls_);
        auto& s = server_->Server();
        // The answer repeats the method, each header on its own line and then the body, so a test
        // can search the text for what the client really sent.
        s.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            std::string text = "method=" + req.method + "\n";
            for (const auto& [k, v] : req.headers) text += k + ": " + v + "\n";
            text += "body=" + req.body;
            res.set_content(text, "text/plain");
        });
        // Content-Length is reported as received, so a missing header would show as an empty
        // length and not as 0.
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            std::string text = "method=" + req.method +
                               "\nlength=" + req.get_header_value("Content-Length") +
                               "\nbody=" + req.body;
            res.set_content(text, "text/plain");
        });
        s.Put("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("method=" + req.method + "\nbody=" + req.body, "text/plain");
        });
        // httplib's set_header adds a header and does not replace one of the same name, so this
        // answer carries two Set-Cookie lines.
        s.Get("/setcookies", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "sid=A1; Path=/otn");
            res.set_header("Set-Cookie", "route=r1");
            res.set_content("ok", "text/plain");
        });
        // The error routes set a cookie of the same name with different values, so a test that
        // calls both can see the second replace the first.
        s.Get("/404", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_header("Set-Cookie", "e=404; Path=/");
            res.set_content("not here", "text/plain");
        });
        s.Get("/500", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_header("Set-Cookie", "e=500");
            res.set_content("broken", "text/plain");
        });
        // The redirect sets "hop" while its target /final sets "final", so the cookie list shows
        // which of the two answers was read.
        s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/final");
            res.set_header("Set-Cookie", "hop=1; Path=/");
            res.set_content("moved", "text/plain");
        });
        s.Get("/final", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "final=2");
            res.set_content("final body", "text/plain");
        });
        // Redirects to itself without end, so the exchange can finish only by the client giving
        // up.
        s.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/loop");
            res.set_header("Set-Cookie", "loop=1");
        });
        // The target /echo is registered for GET, POST and PUT, so its answer names the method the
        // client used after the redirect.
        s.Post("/post-redirect", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/echo");
        });
        // Reports the peer address of the connection, which tells a direct request from one that
        // arrives through a proxy bound to another loopback address.
        s.Get("/whoami", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.remote_addr, "text/plain");
        });
        s.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/plain");
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(300 * 1024, 'x'), "application/octet-stream");
        });
        // Started after the routes are registered, because the handler tables are read by the
        // server's threads once it runs.
        server_->Start();
    }
    // Deletes in the reverse order of creation: the server was built from the TLS files, and those
    // were made inside the temporary directory.
    static void TearDownTestSuite() {
        delete server_;
        delete tls_;
        delete dir_;
    }

    // Returns a new object on each call, so a test can change its copy without touching the
    // others. The caFile lets the client accept the test server's certificate, and both timeouts
    // are 5000 ms so that tests which lower one of them can tell which limit ended the exchange.
    static TransportConfig Config() {
        TransportConfig c;
        c.caFile = tls_->caCert;
        c.connectTimeout = std::chrono::milliseconds(5000);
        c.stallTimeout = std::chrono::milliseconds(5000);
        return c;
    }
    static std::string Url(const std::string& path) { return server_->Base() + path; }

    // Builds a complete answer for RawTlsServer, which sends bytes as given. headLines must be
    // empty or end each line with CRLF, because Content-Length follows it directly. Raw("")
    // announces 8 bytes, the length of "raw body".
    static std::string Raw(const std::string& headLines, const std::string& body = "raw body") {
        return "HTTP/1.1 200 OK\r\n" + headLines +
               "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
               body;
    }

    // Static because SetUpTestSuite and TearDownTestSuite are static and GoogleTest makes a new
    // fixture object for each test. They are valid only between those two calls.
    static railtest::TempDir* dir_;
    static railsim::TlsFiles* tls_;
    static HttpsTestServer* server_;
};

railtest::TempDir* WebRequestTest::dir_ = nullptr;
railsim::TlsFiles* WebRequestTest::tls_ = nullptr;
HttpsTestServer* WebRequestTest::server_ = nullptr;

TEST_F(WebRequestTest, MethodLeftOutIsGet) {
    WebRequestArgs a;
    a.url = Url("/echo");
    const std::string body = WebRequest(a, Config());
    EXPECT_NE(body.find("method=GET\n"), std::string::npos) << body;
}

TEST_F(WebRequestTest, PostSendsTheBody) {
    WebRequestArgs a;
    a.url = Url("/echo");
    a.method = "POST";
    a.body = "a=1&b=%E5%8C%97";
    const std::string body = WebRequest(a, Config());
    // The body is 15 bytes: 6 for "a=1&b=" and 9 for the percent-encoded part. It arrives with its
    // escapes untouched, neither decoded nor encoded a second time.
    EXPECT_EQ(body, "method=POST\nlength=15\nbody=a=1&b=%E5%8C%97");
}

// The body is left unset, yet the server must still see POST with a Content-Length of 0.
TEST_F(WebRequestTest, PostWithEmptyBodyIsStillAPost) {
    WebRequestArgs a;
    a.url = Url("/echo");
    a.method = "POST";
    EXPECT_EQ(WebRequest(a, Config()), "method=POST\nlength=0\nbody=");
}

TEST_F(WebRequestTest, BodyBytesGoInsteadOfTheTextBody) {
    WebRequestArgs a;
    a.url = Url("/echo");
    a.method = "POST";
    a.body = "text";
    // The length 4 is given because the text holds a NUL; without it the string would end after
    // "b". The last byte, 0xFF, is not valid UTF-8, so any text conversion on the way would show.
    a.bodyBytes = std::string("b\0y\xFF", 4);
    // 30 bytes in all: 12 for the method line, 9 for the length line, 5 for "body=" and the 4 body
    // bytes. The count is needed again because of the NUL.
    EXPECT_EQ(WebRequest(a, Config()), std::string("method=POST\nlength=4\nbody=b\0y\xFF", 30));
}

TEST_F(WebRequestTest, OtherMethodsAreSentAsGiven) {
    WebRequestArgs a;
    a.url = Url("/echo");
    a.method = "PUT";
    a.body = "x=1";
    EXPECT_EQ(WebRequest(a, Config()), "method=PUT\nbody=x=1");
}

TEST_F(WebRequestTest, LargeBodyArrivesWhole) {
    WebRequestArgs a;
    a.url = Url("/big");
    EXPECT_EQ(WebRequest(a, Config()), std::string(300 * 1024, 'x'));
}

// An empty body is an answer; a failed exchange is none, and says why.
TEST_F(WebRequestTest, AnswerTellsAnEmptyBodyFromNoAnswer) {
    // Borrows a port number from a SilentPort that goes out of scope before the request is made,
    // so that the connection should find no listener there.
    int closedPort;
    {
        railtest::SilentPort p;
        closedPort = p.Port();
    }
    struct Case {
        std::string url;
        bool noRedirect;
        bool answered;
        long status;
        std::string body;
        std::string finalUrl;  // where the answer came from, after the redirects followed
    };
    // /redirect appears twice: with noRedirect the 302 itself is the answer, without it /final
    // answers and finalUrl moves along. The last two rows fail in different ways, by endless
    // redirects and by a closed port, and both must leave status 0 with body and finalUrl empty.
    const Case cases[] = {
        {Url("/empty"), false, true, 200, "", Url("/empty")},
        {Url("/404"), false, true, 404, "not here", Url("/404")},
        {Url("/500"), false, true, 500, "broken", Url("/500")},
        {Url("/redirect"), true, true, 302, "moved", Url("/redirect")},
        {Url("/redirect"), false, true, 200, "final body", Url("/final")},
        {Url("/loop"), false, false, 0, "", ""},
        {"https://127.0.0.1:" + std::to_string(closedPort) + "/", false, false, 0, "", ""},
    };
    for (const Case& c : cases) {
        WebRequestArgs a;
        a.url = c.url;
        a.noRedirect = c.noRedirect;
        const WebAnswer answer = SendWebRequest(a, Config());
        EXPECT_EQ(c.answered, answer.answered) << c.url;
        EXPECT_EQ(c.status, answer.status) << c.url;
        EXPECT_EQ(c.body, answer.body) << c.url;
        EXPECT_EQ(c.finalUrl, answer.finalUrl) << c.url;
        // error must be empty exactly when there was an answer, so a 404 or 500 sets no error
        // while a failed exchange has to give a reason.
        EXPECT_EQ(c.answered, answer.error.empty()) << c.url << ": " << answer.error;
    }
}

// Cookies from the answer come first, in the order received and without attributes such as Path.
// Stored cookies follow unless the answer names them too: route=r0 gives way to route=r1, and
// old=0 stays at the end.
TEST_F(WebRequestTest, SetCookieLinesAreMerged) {
    SharedCookies cookies("old=0; route=r0");
    WebRequestArgs a;
    a.url = Url("/setcookies");
    a.cookies = &cookies;
    EXPECT_EQ(WebRequest(a, Config()), "ok");
    EXPECT_EQ(cookies.Read(), "sid=A1; route=r1; old=0");
}

TEST_F(WebRequestTest, EmptyCookiesReceiveTheResponseCookies) {
    SharedCookies cookies;
    WebRequestArgs a;
    a.url = Url("/setcookies");
    a.cookies = &cookies;
    WebRequest(a, Config());
    EXPECT_EQ(cookies.Read(), "sid=A1; route=r1");
}

// /echo sets no cookies, so the change comes from tidying alone: "a = 1" loses its spaces, b is
// dropped because its value is "deleted", and the later a=2 loses to the first a.
TEST_F(WebRequestTest, NoSetCookieStillNormalises) {
    SharedCookies cookies("a = 1;b=deleted;a=2");
    WebRequestArgs a;
    a.url = Url("/echo");
    a.cookies = &cookies;
    EXPECT_FALSE(WebRequest(a, Config()).empty());
    EXPECT_EQ(cookies.Read(), "a=1");
}

TEST_F(WebRequestTest, ErrorStatusesReturnTheirBodyAndCookies) {
    SharedCookies cookies("k=v");
    WebRequestArgs a;
    a.cookies = &cookies;
    a.url = Url("/404");
    EXPECT_EQ(WebRequest(a, Config()), "not here");
    EXPECT_EQ(cookies.Read(), "e=404; k=v");
    // The same cookie list goes into the second request, so e=500 has to replace the stored e=404
    // and not stand beside it.
    a.url = Url("/500");
    EXPECT_EQ(WebRequest(a, Config()), "broken");
    EXPECT_EQ(cookies.Read(), "e=500; k=v");
}

// The 302 on the way sets hop=1, which must not reach the list; only the cookies of /final do.
TEST_F(WebRequestTest, RedirectIsFollowedAndOnlyTheFinalCookiesCount) {
    SharedCookies cookies;
    WebRequestArgs a;
    a.url = Url("/redirect");
    a.cookies = &cookies;
    EXPECT_EQ(WebRequest(a, Config()), "final body");
    EXPECT_EQ(cookies.Read(), "final=2");
}

TEST_F(WebRequestTest, NoRedirectReturnsTheRedirectItself) {
    SharedCookies cookies;
    WebRequestArgs a;
    a.url = Url("/redirect");
    a.cookies = &cookies;
    a.noRedirect = true;
    EXPECT_EQ(WebRequest(a, Config()), "moved");
    EXPECT_EQ(cookies.Read(), "hop=1");
}

// Uses the raw server because order, spacing and absent headers have to be checked on the bytes as
// sent, which a parsed request would no longer show.
TEST_F(WebRequestTest, RequestHeadersInOrderCookieFirst) {
    RawTlsServer raw(*tls_, Raw(""));
    SharedCookies cookies("a=1; b=2");
    WebRequestArgs a;
    a.url = raw.Base() + "/order";
    a.cookies = &cookies;
    // Covers the untidy forms a header text may take: a blank line that is skipped, spaces around
    // name and value that are trimmed while the one inside "a b" stays, a missing space after the
    // colon that is supplied, and a header without a value that is still sent.
    a.headers = "X-Zeta: z\r\n\r\n  X-Alpha  :  a b  \r\nX-Mid:m\r\nX-Empty:";
    EXPECT_EQ(WebRequest(a, Config()), "raw body");
    const auto requests = raw.Requests();
    // An ASSERT, since the next line indexes the first request. The count of one also shows that
    // the client did not retry.
    ASSERT_EQ(requests.size(), 1u);
    const std::string& r = requests[0];
    // rfind with position 0 can match only at the very start, so this is a prefix check.
    EXPECT_EQ(r.rfind("GET /order HTTP/1.1\r\n", 0), 0u) << r;
    // The CRLF on both sides ties each match to a whole header line. A match inside another
    // header's value, or with extra text after it, would not count.
    const auto cookie = r.find("\r\nCookie: a=1; b=2\r\n");
    const auto zeta = r.find("\r\nX-Zeta: z\r\n");
    const auto alpha = r.find("\r\nX-Alpha: a b\r\n");
    const auto mid = r.find("\r\nX-Mid: m\r\n");
    const auto empty = r.find("\r\nX-Empty:");
    // These must hold before the order is compared: npos is the largest value, so a missing header
    // would otherwise pass as "later" than the others.
    ASSERT_NE(cookie, std::string::npos) << r;
    ASSERT_NE(zeta, std::string::npos) << r;
    ASSERT_NE(alpha, std::string::npos) << r;
    ASSERT_NE(mid, std::string::npos) << r;
    EXPECT_NE(empty, std::string::npos) << r;
    EXPECT_LT(cookie, zeta);
    EXPECT_LT(zeta, alpha);
    EXPECT_LT(alpha, mid);
    EXPECT_EQ(r.find("User-Agent"), std::string::npos)
        << "no user agent unless the headers name one";
    EXPECT_EQ(r.find("Accept-Encoding"), std::string::npos) << "no compression";
    EXPECT_EQ(r.find("Expect"), std::string::npos);
}

TEST_F(WebRequestTest, DefaultHeadersWhenNoneGiven) {
    RawTlsServer raw(*tls_, Raw(""));
    WebRequestArgs a;
    a.url = raw.Base() + "/d";
    a.method = "POST";
    a.body = "x=1";
    EXPECT_EQ(WebRequest(a, Config()), "raw body");
    const auto requests = raw.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& r = requests[0];
    EXPECT_EQ(r.rfind("POST /d HTTP/1.1\r\n", 0), 0u) << r;
    // Searched as one piece, so the two default headers must stand next to each other in this
    // order.
    EXPECT_NE(r.find("\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n"
                     "Content-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos)
        << r;
    EXPECT_EQ(r.find("Cookie"), std::string::npos) << "no Cookie header without cookies";
    // The last 7 bytes are the CRLF pair that ends the headers, 4 bytes, and the 3-byte body, so
    // nothing is sent after the body.
    EXPECT_EQ(r.substr(r.size() - 7), "\r\n\r\nx=1");
}

// Some HTTP clients, libcurl among them, add "Expect: 100-continue" to large posts and wait for
// the server's go-ahead. A body of 100000 bytes would bring that out.
TEST_F(WebRequestTest, LargePostSendsNoExpect) {
    RawTlsServer raw(*tls_, Raw(""));
    WebRequestArgs a;
    a.url = raw.Base() + "/big";
    a.method = "POST";
    a.body = std::string(100000, 'q');
    EXPECT_EQ(WebRequest(a, Config()), "raw body");
    const auto requests = raw.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].find("Expect"), std::string::npos);
    // The request must end exactly 100000 bytes after the blank line, so the body is neither cut
    // short nor followed by anything.
    EXPECT_EQ(requests[0].size(), requests[0].find("\r\n\r\n") + 4 + 100000);
}

// headLines are raw header lines, each ending in CRLF as Raw() needs; before and after are the
// cookie list around the request.
struct SetCookieCase {
    std::string headLines, before, after;
};

// Inherits the servers and helpers of WebRequestTest and adds the parameter, so each case runs as
// a test of its own.
class SetCookieLines : public WebRequestTest,
                       public ::testing::WithParamInterface<SetCookieCase> {};

TEST_P(SetCookieLines, AreReadIntoTheCookieList) {
    RawTlsServer raw(*tls_, Raw(GetParam().headLines));
    SharedCookies cookies(GetParam().before);
    WebRequestArgs a;
    a.url = raw.Base() + "/c";
    a.cookies = &cookies;
    EXPECT_EQ(WebRequest(a, Config()), "raw body");
    EXPECT_EQ(cookies.Read(), GetParam().after) << GetParam().headLines;
}

// In the "a=deleted" case the answer's entry overrides the stored a=1 and is then dropped for its
// value, so just b=2 is left. Spaces inside a value go as well, turning "x y" into "xy". The last
// case sends no cookie line and shows the stored text being tidied by itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetCookieLines,
    ::testing::Values(SetCookieCase{"Set-Cookie: sid=A1; Path=/otn\r\nSet-Cookie: route=r1\r\n", "",
                                    "sid=A1; route=r1"},
                      SetCookieCase{"Set-Cookie: a=1\r\n", "b=2", "a=1; b=2"},
                      SetCookieCase{"Set-Cookie: a=1; Path=/; HttpOnly\r\n", "a=0", "a=1"},
                      SetCookieCase{"Set-Cookie:a=1\r\n", "", "a=1"},  // no space after the colon
                      // Lower-case header names are not "Set-Cookie" (exact letter case): ignored.
                      SetCookieCase{"set-cookie: a=1\r\nSET-COOKIE: b=2\r\n", "c=3", "c=3"},
                      // Without ";", "Set-Cookie:" is removed in any letter case.
                      SetCookieCase{"Set-Cookie: x=SET-COOKIE:y\r\n", "", "x=y"},
                      SetCookieCase{
                          "Set-Cookie: a=deleted; expires=Thu, 01 Jan 1970 00:00:00 GMT\r\n",
                          "a=1; b=2", "b=2"},
                      SetCookieCase{"Set-Cookie: v=x y; Path=/\r\n", "", "v=xy"},
                      SetCookieCase{"X-Note: Set-Cookie here\r\n", "",
                                    "X-Note:Set-Cookiehere"},  // any line naming it
                      SetCookieCase{"", "a = 1;a=2", "a=1"}));

TEST_F(WebRequestTest, ServerThatNeverAnswersGivesEmptyBytes) {
    RawTlsServer raw(*tls_, "", RawTlsServer::kNeverAnswer);
    SharedCookies cookies("a=1; b=2");
    WebRequestArgs a;
    a.url = raw.Base() + "/slow";
    a.cookies = &cookies;
    TransportConfig c = Config();
    // Lowered to 300 ms while the connect timeout stays at 5000. The run must last at least 300 ms
    // and less than 4 s, so it can have been neither an immediate failure nor the longer limit.
    c.stallTimeout = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WebRequest(a, c), "");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(4));
    EXPECT_GE(took, std::chrono::milliseconds(300));
    EXPECT_EQ(cookies.Read(), "a=1; b=2");
}

TEST_F(WebRequestTest, AnswerThatStallsHalfwayGivesEmptyBytesAndNoCookies) {
    // Announces 1000 bytes and sends 11, so the headers arrive in full but the body never does.
    // The cookie half=1 has been received by then and must still be left out, because the exchange
    // failed.
    RawTlsServer raw(
        *tls_, "HTTP/1.1 200 OK\r\nSet-Cookie: half=1\r\nContent-Length: 1000\r\n\r\nonly a part",
        RawTlsServer::kAnswerThenHang);
    SharedCookies cookies("a=1;b =2");
    WebRequestArgs a;
    a.url = raw.Base() + "/half";
    a.cookies = &cookies;
    TransportConfig c = Config();
    c.stallTimeout = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WebRequest(a, c), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    // A failed exchange still tidies the stored text: "b =2" becomes "b=2".
    EXPECT_EQ(cookies.Read(), "a=1; b=2");
}

TEST_F(WebRequestTest, HandshakeThatNeverEndsHitsTheConnectTimeout) {
    railtest::SilentPort silent;
    SharedCookies cookies("a = 1");
    WebRequestArgs a;
    a.url = silent.Base() + "/";
    a.cookies = &cookies;
    TransportConfig c = Config();
    // Only the connect timeout is lowered, and the 3 s bound lies below the 5000 ms stall timeout.
    // Passing therefore shows that the connect limit covers the TLS handshake and not just the TCP
    // connection.
    c.connectTimeout = std::chrono::milliseconds(500);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WebRequest(a, c), "");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_EQ(cookies.Read(), "a=1");
}

TEST_F(WebRequestTest, RefusedConnectionGivesEmptyBytesAndNormalises) {
    int port;
    {
        railtest::SilentPort p;
        port = p.Port();
    }
    // Nothing is received, so the removal of b and its "deleted" value is due to tidying alone.
    SharedCookies cookies("a=1;b=deleted");
    WebRequestArgs a;
    a.url = "https://127.0.0.1:" + std::to_string(port) + "/";
    a.cookies = &cookies;
    EXPECT_EQ(WebRequest(a, Config()), "");
    EXPECT_EQ(cookies.Read(), "a=1");
}

TEST_F(WebRequestTest, UntrustedCertificateIsRefused) {
    // A second CA in its own directory, unrelated to the one Config() names, signs this server's
    // certificate.
    const railsim::TlsFiles other =
        railsim::MakeFreshTlsMaterial(dir_->Sub("untrusted"), "untrusted CA");
    HttpsTestServer untrusted(other);
    untrusted.Server().Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "evil=1");
        res.set_content("secret", "text/plain");
    });
    untrusted.Start();
    SharedCookies cookies("a = 1;b=deleted");
    WebRequestArgs a;
    a.url = untrusted.Base() + "/";
    a.cookies = &cookies;
    // Neither the body nor evil=1 may get through when the certificate check fails.
    EXPECT_EQ(WebRequest(a, Config()), "");
    EXPECT_EQ(cookies.Read(), "a=1");
    // Without the extra CA file even the trusted server is unknown (system store only).
    TransportConfig noCa = Config();
    noCa.caFile.clear();
    WebRequestArgs b;
    b.url = Url("/echo");
    EXPECT_EQ(WebRequest(b, noCa), "");
    // With the other CA as the extra file, the untrusted server becomes trusted.
    TransportConfig otherCa = Config();
    otherCa.caFile = other.caCert;
    // The same server and the same arguments succeed once the CA matches, which shows that the
    // first refusal came from the certificate and not from a server out of reach.
    EXPECT_EQ(WebRequest(a, otherCa), "secret");
}

// Copies a CA certificate into an OpenSSL hashed directory under its subject hash, as the
// system store keeps it.
void PlaceInHashedStore(const std::string& caCert, const std::string& store) {
    FILE* f = std::fopen(caCert.c_str(), "r");
    ASSERT_NE(f, nullptr);
    X509* ca = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    ASSERT_NE(ca, nullptr);
    char name[32];
    // OpenSSL looks a CA up by file name: the subject hash as eight hex digits, then a dot and a
    // number that tells apart certificates sharing a hash. This is the first one, hence ".0".
    std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(ca));
    X509_free(ca);
    std::filesystem::copy_file(caCert, std::filesystem::path(store) / name);
}

// The system store is read as a hashed directory: a CA placed there under its subject hash is
// trusted without any extra CA file; an empty directory trusts nothing.
TEST_F(WebRequestTest, SystemStoreIsAHashedDirectory) {
    const std::string store = dir_->Sub("system-store");
    std::filesystem::create_directories(store);
    TransportConfig c = Config();
    c.caFile.clear();
    c.systemCaPath = store;
    WebRequestArgs a;
    a.url = Url("/echo");
    // Asked before the CA is placed, so the later success can be put down to the new file alone.
    // It also shows that an empty store does not fall back to another one.
    EXPECT_EQ(WebRequest(a, c), "") << "empty store";
    ASSERT_NO_FATAL_FAILURE(PlaceInHashedStore(tls_->caCert, store));
    EXPECT_NE(WebRequest(a, c), "") << "CA found by its hash";
    // The extra CA file adds to the store, it does not replace it.
    c.caFile = railsim::MakeFreshTlsMaterial(dir_->Sub("unrelated"), "unrelated CA").caCert;
    EXPECT_NE(WebRequest(a, c), "");
}

TEST_F(WebRequestTest, HostNameIsChecked) {
    // The certificate names 127.0.0.1 and localhost only.
    WebRequestArgs a;
    a.url = "https://127.0.0.2:" + std::to_string(server_->Port()) + "/echo";
    EXPECT_EQ(WebRequest(a, Config()), "");
    // The port and path stay the same and just the host part changes, so a name the certificate
    // carries is accepted in place of the numeric address.
    a.url = "https://localhost:" + std::to_string(server_->Port()) + "/echo";
    EXPECT_NE(WebRequest(a, Config()), "");
}

// A CA file that cannot be read adds no trust but takes none away: the system store applies.
TEST_F(WebRequestTest, MissingCaFileLeavesTheSystemStore) {
    TransportConfig c = Config();
    c.caFile = dir_->Sub("no-such-ca.pem");
    WebRequestArgs a;
    a.url = Url("/echo");
    EXPECT_EQ(WebRequest(a, c), "") << "the test CA is not in the system store";
    const std::string store = dir_->Sub("system-store-2");
    std::filesystem::create_directories(store);
    ASSERT_NO_FATAL_FAILURE(PlaceInHashedStore(tls_->caCert, store));
    // caFile still names the missing file here, so the success comes from the store alone.
    c.systemCaPath = store;
    EXPECT_NE(WebRequest(a, c), "");
}

// The extra CA file is taken as it reads at each request: trust earned under its old contents,
// TLS sessions included, does not carry over once it names another CA.
TEST_F(WebRequestTest, ReplacedCaFileCountsAsItReadsNow) {
    const std::string path = dir_->Sub("replaced-ca.pem");
    const std::string otherCa =
        railsim::MakeFreshTlsMaterial(dir_->Sub("replaced-other"), "other CA").caCert;
    // Overwrites one fixed path, so the configuration stays the same between requests and just the
    // file's contents differ. Trust remembered by path would give a wrong result in the steps
    // below.
    const auto place = [&](const std::string& from) {
        std::filesystem::copy_file(from, path, std::filesystem::copy_options::overwrite_existing);
    };
    TransportConfig c = Config();
    c.caFile = path;
    WebRequestArgs a;
    a.url = Url("/echo");
    place(otherCa);
    EXPECT_EQ(WebRequest(a, c), "") << "a CA that did not sign the server";
    place(tls_->caCert);
    EXPECT_NE(WebRequest(a, c), "") << "the server's CA";
    EXPECT_NE(WebRequest(a, c), "") << "again, resuming the session";
    // This has to come after two successful requests, when a session for this server may be held.
    // Resuming it would skip the certificate check and let the request through.
    place(otherCa);
    EXPECT_EQ(WebRequest(a, c), "") << "back to the other CA: no resumed trust";
}

// Line breaks inside a cookie text never become header lines of their own.
TEST_F(WebRequestTest, LineBreaksInTheCookieTextAreDropped) {
    RawTlsServer raw(*tls_, Raw(""));
    SharedCookies cookies;
    cookies.Replace("a=1\r\nX-Injected: 1");
    WebRequestArgs a;
    a.url = raw.Base() + "/i";
    a.cookies = &cookies;
    EXPECT_EQ(WebRequest(a, Config()), "raw body");
    const auto requests = raw.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].find("\r\nX-Injected"), std::string::npos) << requests[0];
    // The CR and LF are removed and the rest is joined, so the would-be header ends up as harmless
    // text within the Cookie value.
    EXPECT_NE(requests[0].find("\r\nCookie: a=1X-Injected: 1\r\n"), std::string::npos)
        << requests[0];
}

TEST_F(WebRequestTest, ProxyIsUsedWhenGiven) {
    railsim::TinyproxyProcess proxy(dir_->Sub("proxy11"), "127.0.0.11");
    WebRequestArgs a;
    a.url = Url("/whoami");
    EXPECT_EQ(WebRequest(a, Config()), "127.0.0.1");
    a.proxy = proxy.Address();
    EXPECT_EQ(WebRequest(a, Config()), "127.0.0.11");
    // Cookies travel through the tunnel as well.
    SharedCookies cookies;
    WebRequestArgs b;
    b.url = Url("/setcookies");
    b.proxy = proxy.Address();
    b.cookies = &cookies;
    EXPECT_EQ(WebRequest(b, Config()), "ok");
    EXPECT_EQ(cookies.Read(), "sid=A1; route=r1");
}

// An empty proxy means a direct connection, whatever the environment says.
TEST_F(WebRequestTest, EnvironmentProxiesAreIgnored) {
    int port;
    {
        railtest::SilentPort p;
        port = p.Port();
    }
    // Points at a port with no listener, so a client that followed any of these variables would
    // fail and not quietly succeed.
    const std::string dead = "http://127.0.0.1:" + std::to_string(port);
    ::setenv("https_proxy", dead.c_str(), 1);
    ::setenv("HTTPS_PROXY", dead.c_str(), 1);
    ::setenv("all_proxy", dead.c_str(), 1);
    WebRequestArgs a;
    a.url = Url("/whoami");
    // The result is kept and checked after the variables are unset, so they are gone from the
    // process before the check and cannot affect later tests.
    const std::string body = WebRequest(a, Config());
    ::unsetenv("https_proxy");
    ::unsetenv("HTTPS_PROXY");
    ::unsetenv("all_proxy");
    EXPECT_EQ(body, "127.0.0.1");
}

TEST_F(WebRequestTest, TooManyRedirectsFailTheExchange) {
    WebRequestArgs a;
    a.url = Url("/loop");
    SharedCookies cookies("x=1");
    a.cookies = &cookies;
    EXPECT_EQ(WebRequest(a, Config()), "");
    // Each hop set loop=1, but the exchange failed, so the stored list stays as it was.
    EXPECT_EQ(cookies.Read(), "x=1");
}

TEST_F(WebRequestTest, PostRedirectedBy302BecomesAGet) {
    WebRequestArgs a;
    a.url = Url("/post-redirect");
    a.method = "POST";
    a.body = "k=v";
    const std::string body = WebRequest(a, Config());
    // The GET handler of /echo writes this line, so its presence shows the method changed on the
    // way from the 302 to its target.
    EXPECT_NE(body.find("method=GET\n"), std::string::npos) << body;
}

TEST_F(WebRequestTest, DeadProxyGivesEmptyBytes) {
    int port;
    {
        railtest::SilentPort p;
        port = p.Port();
    }
    WebRequestArgs a;
    a.url = Url("/whoami");
    // The target itself is up and would answer directly, so an empty result shows that the client
    // does not go around a proxy it cannot reach.
    a.proxy = "127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(WebRequest(a, Config()), "");
}

TEST_F(WebRequestTest, UnsupportedSchemeGivesEmptyBytes) {
    SharedCookies cookies("a=1 ");
    WebRequestArgs a;
    // A local file in place of a web address: its contents must not come back as a body, and the
    // cookie text is tidied all the same.
    a.url = "file:///etc/hostname";
    a.cookies = &cookies;
    EXPECT_EQ(WebRequest(a, Config()), "");
    EXPECT_EQ(cookies.Read(), "a=1");
}

}  // namespace
