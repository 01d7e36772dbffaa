// sim/support: TLS material and tinyproxy processes, and plain-HTTP WebRequest through them.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "test_servers.h"
#include "tinyproxy_process.h"
#include "tls_material.h"
#include "transport/web_request.h"

namespace {

// These tests check the helpers that give the transport tests their certificates and proxies. The
// TLS part creates material in temporary folders and examines it with OpenSSL itself: files are
// read back as bytes to detect reuse, or loaded as certificates and verified against a CA. The
// proxy part starts real tinyproxy child processes and sends plain-HTTP requests through them to a
// server that answers with the address it was contacted from. The remaining tests follow child
// process ids through moves, stops, kills and the death of the owner.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Lets unique_ptr release a certificate through OpenSSL, so a failed assertion that returns early
// still frees it.
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// The result is null both when the file cannot be opened and when it holds no readable PEM
// certificate, so callers assert on it before use.
X509Ptr LoadCert(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return nullptr;
    X509Ptr cert(PEM_read_X509(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    return cert;
}

// Whether `server` verifies against `ca` as a TLS server certificate.
bool Verifies(X509* server, X509* ca) {
    X509_STORE* store = X509_STORE_new();
    // The store takes its own reference to the certificate, so the caller still owns and frees
    // `ca`.
    X509_STORE_add_cert(store, ca);
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    X509_STORE_CTX_init(ctx, store, server, nullptr);
    // With the purpose set, the extensions must also permit use as a TLS server; a valid signature
    // alone is not enough.
    X509_STORE_CTX_set_purpose(ctx, X509_PURPOSE_SSL_SERVER);
    // Only 1 means verified; 0 and negative values are both failures.
    const bool ok = X509_verify_cert(ctx) == 1;
    X509_STORE_CTX_free(ctx);
    X509_STORE_free(store);
    return ok;
}

TEST(TlsMaterial, MadeOnceThenReused) {
    railtest::TempDir dir;
    const std::string where = dir.Sub("a/b/tls");  // folders are created
    const railsim::TlsFiles files = railsim::EnsureTlsMaterial(where);
    EXPECT_EQ(files.caCert, where + "/ca.pem");
    EXPECT_EQ(files.serverCert, where + "/server.pem");
    EXPECT_EQ(files.serverKey, where + "/server-key.pem");
    struct stat st {};
    ASSERT_EQ(::stat(files.serverKey.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the key may be read and
    // written by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string ca = ReadFile(files.caCert);
    // The CA's bytes are compared because newly made material would have a different key and so a
    // different file.
    const railsim::TlsFiles again = railsim::EnsureTlsMaterial(where);
    EXPECT_EQ(ReadFile(again.caCert), ca) << "existing material is reused";
    for (const auto& entry : std::filesystem::directory_iterator(where)) {
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos)
            << "no temporary files left";
    }
}

TEST(TlsMaterial, CertificatesAreWhatTlsNeeds) {
    railtest::TempDir dir;
    const railsim::TlsFiles files = railsim::EnsureTlsMaterial(dir.Sub("tls"));
    X509Ptr ca = LoadCert(files.caCert);
    X509Ptr server = LoadCert(files.serverCert);
    ASSERT_TRUE(ca && server);
    // X509_check_ca gives 1 for a version 3 certificate marked as a CA and 0 for one that is not a
    // CA.
    EXPECT_EQ(X509_check_ca(ca.get()), 1);
    EXPECT_EQ(X509_check_ca(server.get()), 0);
    EXPECT_TRUE(Verifies(server.get(), ca.get()));
    // The test servers are reached by IP address, so the certificate has to match the address as
    // well as the host name.
    EXPECT_EQ(X509_check_ip_asc(server.get(), "127.0.0.1", 0), 1);
    EXPECT_EQ(X509_check_host(server.get(), "localhost", 0, 0, nullptr), 1);
    EXPECT_NE(X509_check_host(server.get(), "example.com", 0, 0, nullptr), 1);
    const time_t now = std::time(nullptr);
    time_t hoursAgo = now - 20 * 3600, nineYears = now + 9L * 365 * 24 * 3600;
    // X509_cmp_time returns a negative value for an earlier time, a positive one for a later time
    // and 0 on error, so the strict comparisons also fail on an unreadable date.
    EXPECT_LT(X509_cmp_time(X509_get0_notBefore(server.get()), &hoursAgo), 0) << "back-dated";
    EXPECT_GT(X509_cmp_time(X509_get0_notAfter(server.get()), &nineYears), 0) << "about ten years";
}

TEST(TlsMaterial, FreshMaterialHasItsOwnCa) {
    railtest::TempDir dir;
    const railsim::TlsFiles a = railsim::EnsureTlsMaterial(dir.Sub("a"));
    const railsim::TlsFiles b = railsim::MakeFreshTlsMaterial(dir.Sub("b"), "other CA");
    X509Ptr caA = LoadCert(a.caCert), caB = LoadCert(b.caCert), serverB = LoadCert(b.serverCert);
    ASSERT_TRUE(caA && caB && serverB);
    EXPECT_TRUE(Verifies(serverB.get(), caB.get()));
    // The same server certificate must fail against the first CA, which shows that the two folders
    // do not share a signing key.
    EXPECT_FALSE(Verifies(serverB.get(), caA.get()));
    // MakeFreshTlsMaterial overwrites.
    const std::string before = ReadFile(b.caCert);
    railsim::MakeFreshTlsMaterial(dir.Sub("b"));
    EXPECT_NE(ReadFile(b.caCert), before);
}

TEST(TlsMaterial, ParallelCreationInDifferentFolders) {
    railtest::TempDir dir;
    std::vector<std::thread> threads;
    // Sized before the threads start: each one writes its own element and the vector never
    // reallocates under them.
    std::vector<railsim::TlsFiles> files(6);
    for (int i = 0; i < 6; ++i) {
        threads.emplace_back(
            [&, i] { files[i] = railsim::EnsureTlsMaterial(dir.Sub("t" + std::to_string(i))); });
    }
    for (auto& t : threads) t.join();
    for (const auto& f : files) {
        X509Ptr ca = LoadCert(f.caCert), server = LoadCert(f.serverCert);
        ASSERT_TRUE(ca && server);
        EXPECT_TRUE(Verifies(server.get(), ca.get()));
    }
}

// Answers /whoami with the peer address of the connection, which reveals whether a request came
// directly or from a proxy's bind address. The port is bound in the constructor before the thread
// starts, so Url() is usable at once; the destructor stops the server first, since join() would
// otherwise wait for the listening loop.
class PlainServer {
  public:
    PlainServer() {
        server_.Get("/whoami", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Set-Cookie", "p=1");
            res.set_content(req.remote_addr, "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~PlainServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

TEST(TinyproxyProcess, ForwardsPlainHttpFromItsBindAddress) {
    railtest::TempDir dir;
    PlainServer server;
    railsim::TinyproxyProcess p12(dir.Sub("p12"), "127.0.0.12");
    railsim::TinyproxyProcess p13(dir.Sub("p13"), "127.0.0.13");
    railsim::TinyproxyProcess plain(dir.Sub("plain"));
    EXPECT_GT(p12.Port(), 0);
    EXPECT_NE(p12.Port(), p13.Port());
    EXPECT_EQ(p12.Address(), "127.0.0.1:" + std::to_string(p12.Port()));
    EXPECT_TRUE(p12.Running());
    railgrab::TransportConfig config;
    railgrab::SharedCookies cookies;
    railgrab::WebRequestArgs a;
    a.url = server.Url("/whoami");
    a.cookies = &cookies;
    EXPECT_EQ(railgrab::WebRequest(a, config), "127.0.0.1");
    a.proxy = p12.Address();
    EXPECT_EQ(railgrab::WebRequest(a, config), "127.0.0.12");
    a.proxy = p13.Address();
    EXPECT_EQ(railgrab::WebRequest(a, config), "127.0.0.13");
    a.proxy = plain.Address();
    EXPECT_EQ(railgrab::WebRequest(a, config), "127.0.0.1");
    // Four answers set the same cookie, and merging leaves one item.
    EXPECT_EQ(cookies.Read(), "p=1");
}

TEST(TinyproxyProcess, StopsWithItsOwnerAndMoves) {
    railtest::TempDir dir;
    // Declared outside the block so that the child can still be looked up after its owner is
    // destroyed.
    pid_t pid;
    {
        railsim::TinyproxyProcess a(dir.Sub("a"));
        pid = a.Pid();
        ASSERT_GT(pid, 0);
        railsim::TinyproxyProcess b(std::move(a));
        EXPECT_EQ(a.Pid(), -1);
        EXPECT_FALSE(a.Running());
        EXPECT_EQ(b.Pid(), pid);
        EXPECT_TRUE(b.Running());
        railsim::TinyproxyProcess c(dir.Sub("c"));
        const pid_t old = c.Pid();
        c = std::move(b);  // c's own child is stopped
        EXPECT_EQ(c.Pid(), pid);
        // Signal 0 delivers nothing and just tests that the process exists. A zombie still exists,
        // so this also requires the old child to have been reaped.
        EXPECT_NE(::kill(old, 0), 0);
    }
    EXPECT_NE(::kill(pid, 0), 0) << "the child is gone after its owner";
}

TEST(TinyproxyProcess, StopTwiceAndRunningAfterDeath) {
    railtest::TempDir dir;
    railsim::TinyproxyProcess a(dir.Sub("a"));
    ::kill(a.Pid(), SIGKILL);
    // Waits at most 200 * 10 ms = 2 s for the kill to show.
    for (int i = 0; i < 200 && a.Running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(a.Running());
    // Stop() must cope with a child that is already dead, and with having been called before.
    a.Stop();
    a.Stop();
    EXPECT_EQ(a.Pid(), -1);
}

// Whether `pid` is still a live process (not gone, not a zombie).
bool Alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // A process that is gone has no stat file, so the read fails.
    if (!std::getline(stat, line)) return false;
    // The state letter follows the program name in parentheses. The name may itself contain ")",
    // hence the search from the end: in "812 (tinyproxy) S 1" the ")" is at 14 and the state at
    // 16.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// An owner that dies without its destructor (crash, SIGKILL) leaves no tinyproxy behind.
TEST(TinyproxyProcess, WatchdogStopsTheProxyOfADeadOwner) {
    railtest::TempDir dir;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t owner = ::fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
        ::close(fds[0]);
        // Stays -1 if the proxy fails to start, so the parent gets an answer and fails its
        // assertion on the pid.
        pid_t pid = -1;
        try {
            auto* leaked = new railsim::TinyproxyProcess(dir.Sub("owner"));
            pid = leaked->Pid();
        } catch (...) {
        }
        (void)!::write(fds[1], &pid, sizeof pid);
        ::_exit(0);  // no destructors run
    }
    ::close(fds[1]);
    pid_t proxy = -1;
    ASSERT_EQ(::read(fds[0], &proxy, sizeof proxy), static_cast<ssize_t>(sizeof proxy));
    ::close(fds[0]);
    ASSERT_GT(proxy, 0);
    ::waitpid(owner, nullptr, 0);
    bool alive = true;
    // Polls for up to 500 * 10 ms = 5 s. The orphaned proxy is not this process's child, so it
    // cannot be waited for with waitpid.
    for (int i = 0; i < 500 && (alive = Alive(proxy)); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(alive) << "tinyproxy " << proxy << " outlived its owner";
    // Cleans up after a failure so that the proxy does not outlast the test run.
    if (alive) ::kill(proxy, SIGKILL);
}

TEST(TinyproxyProcess, MissingProgramThrows) {
    railtest::TempDir dir;
    EXPECT_THROW(railsim::TinyproxyProcess(dir.Sub("x"), "", "/nonexistent/tinyproxy"),
                 std::runtime_error);
}

}  // namespace
