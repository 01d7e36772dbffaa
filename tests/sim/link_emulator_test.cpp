// The link emulator passes every byte on intact and in order in both directions, for many
// connections at once, holds them back (seen by ordering against a direct connection, never by
// a clock), passes closes and resets on, and carries the simulated service's TLS directly and
// through the real proxies.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "link_emulator.h"
#include "sim_test.h"

namespace railsim::test {
namespace {

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// A small receive buffer on both ends makes the relay meet full sockets, so it has to keep
// what a peer cannot take yet and pass it on later.
void ShrinkReceiveBuffer(int fd) {
    const int size = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ShrinkReceiveBuffer(fd);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until the peer closes; `error` gets the errno of a failed read (0 for a clean close).
std::string ReadToEnd(int fd, int* error = nullptr) {
    std::string all;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            all.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (error) *error = n == 0 ? 0 : errno;
        return all;
    }
}

// A plain TCP server on a free loopback port; every connection is handed to `serve` on its own
// thread, with the socket, which the server closes afterwards.
class TcpServer {
  public:
    explicit TcpServer(std::function<void(int)> serve) : serve_(std::move(serve)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ShrinkReceiveBuffer(listen_);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_, 128);
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] {
            for (;;) {
                const int fd = ::accept(listen_, nullptr, nullptr);
                if (fd < 0) return;
                const std::lock_guard lock(mutex_);
                served_.emplace_back([this, fd] {
                    serve_(fd);
                    ::close(fd);
                });
            }
        });
    }
    ~TcpServer() {
        ::shutdown(listen_, SHUT_RDWR);
        acceptor_.join();
        ::close(listen_);
        for (std::thread& t : served_) t.join();
    }
    int Port() const { return port_; }

  private:
    std::function<void(int)> serve_;
    int listen_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::thread> served_;
    std::thread acceptor_;
};

// Bytes that show any loss, duplicate or reordering: position-dependent and different per stream.
std::string Pattern(int stream, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] =
            static_cast<char>((i * 131 + i / 251 + static_cast<std::size_t>(stream) * 7) & 0xff);
    }
    return bytes;
}

TEST(LinkEmulatorTest, ManyConnectionsPassEveryByteInOrderBothWaysAndTheirCloses) {
    // The server reads to the client's close, then answers with the bytes reversed and
    // closes: the client's close has to reach it, and its answer and close have to come back.
    TcpServer server([](int fd) {
        std::string got = ReadToEnd(fd);
        std::reverse(got.begin(), got.end());
        SendAll(fd, got);
    });
    LinkEmulator link("127.0.0.1", server.Port(), std::chrono::milliseconds(20));
    link.Start();
    struct Case {
        std::size_t size;
        int connections;
    };
    for (const Case c : {Case{1, 8}, Case{70'000, 16}, Case{3'000'000, 2}}) {
        std::vector<std::string> answers(static_cast<std::size_t>(c.connections));
        std::vector<int> errors(answers.size(), -1);
        std::vector<std::thread> clients;
        for (int i = 0; i < c.connections; ++i) {
            clients.emplace_back([&, i] {
                const Fd fd(Connect(link.Port()));
                // Sent in pieces so the relay holds several at once.
                const std::string bytes = Pattern(i, c.size);
                for (std::size_t at = 0; at < bytes.size(); at += 40'000) {
                    SendAll(fd.fd, bytes.substr(at, 40'000));
                }
                ::shutdown(fd.fd, SHUT_WR);
                answers[static_cast<std::size_t>(i)] =
                    ReadToEnd(fd.fd, &errors[static_cast<std::size_t>(i)]);
            });
        }
        for (std::thread& t : clients) t.join();
        for (int i = 0; i < c.connections; ++i) {
            std::string expected = Pattern(i, c.size);
            std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(errors[static_cast<std::size_t>(i)], 0) << c.size << " #" << i;
            EXPECT_TRUE(answers[static_cast<std::size_t>(i)] == expected)
                << c.size << " #" << i << ": " << answers[static_cast<std::size_t>(i)].size()
                << " bytes back";
        }
    }
}

TEST(LinkEmulatorTest, HoldsBytesBackSoDirectRoundTripsOvertakeThem) {
    // The server notes each connection's first message when it arrives and answers it.
    std::mutex mutex;
    std::vector<std::string> arrivals;
    TcpServer server([&](int fd) {
        char buffer[64];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        {
            const std::lock_guard lock(mutex);
            arrivals.emplace_back(buffer, static_cast<std::size_t>(n));
        }
        SendAll(fd, "ok");
    });
    // A round trip far longer than loopback's: the relayed message, sent first, waits one and a
    // half of it (handshake, then half), while direct exchanges, one after the other, each
    // waiting for its answer, all get through.
    LinkEmulator link("127.0.0.1", server.Port(), std::chrono::milliseconds(600));
    link.Start();
    const Fd relayed(Connect(link.Port()));
    SendAll(relayed.fd, "relayed");
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        const Fd direct(Connect(server.Port()));
        SendAll(direct.fd, "direct" + std::to_string(i));
        char answer[2];
        ASSERT_EQ(::recv(direct.fd, answer, 2, MSG_WAITALL), 2);
        expected.push_back("direct" + std::to_string(i));
    }
    char answer[2];
    EXPECT_EQ(::recv(relayed.fd, answer, 2, MSG_WAITALL), 2);
    expected.push_back("relayed");
    const std::lock_guard lock(mutex);
    EXPECT_EQ(arrivals, expected);
}

TEST(LinkEmulatorTest, AResetReachesTheOtherSideAsAReset) {
    TcpServer server([](int fd) {
        char byte;
        ::recv(fd, &byte, 1, 0);
        const linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    });
    LinkEmulator link("127.0.0.1", server.Port(), std::chrono::milliseconds(10));
    link.Start();
    const Fd fd(Connect(link.Port()));
    SendAll(fd.fd, "x");
    int error = 0;
    ReadToEnd(fd.fd, &error);
    EXPECT_EQ(error, ECONNRESET);
}

class LinkEmulatorSimTest : public SimTest {};

TEST_F(LinkEmulatorSimTest, CarriesTheServiceDirectlyAndThroughTheProxies) {
    Scenario scenario = TestScenario();
    scenario.proxyCount = 2;
    Start(scenario, true);
    const std::string base = sim->ServiceBase();
    const int servicePort = std::stoi(base.substr(base.rfind(':') + 1));
    LinkEmulator link("127.0.0.1", servicePort, std::chrono::milliseconds(10));
    link.Start();
    const std::string relayed = "https://" + link.Address();
    const std::vector<std::string> proxies = sim->ProxyAddresses();
    for (const std::string& proxy : {std::string(), proxies[0], proxies[1]}) {
        SimClient client(relayed, sim->CaFile(), proxy);
        const HttpResult page = client.Get("/otn/login/init");
        EXPECT_EQ(page.code, CURLE_OK) << proxy;
        EXPECT_EQ(page.status, 200) << proxy;
        EXPECT_FALSE(client.Cookie("JSESSIONID").empty()) << proxy;
    }
    // Every request came through the relay, one connection each.
    EXPECT_EQ(link.Accepted(), 3u);
    std::vector<std::string> sources;
    for (const Event& e : sim->Events()) {
        if (e.path == "/otn/login/init") sources.push_back(e.source);
    }
    EXPECT_EQ(sources, (std::vector<std::string>{"127.0.0.1", "127.0.0.11", "127.0.0.12"}));
}

}  // namespace
}  // namespace railsim::test
