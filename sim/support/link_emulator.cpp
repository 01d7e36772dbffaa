/*
 * Relays TCP connections from a free loopback port to a target and holds everything back, so that
 * the link seems to have a given round trip. One thread runs the Relay on epoll: it accepts, reads
 * each socket dry into a queue with a due time, and passes items on once they fall due. Closes and
 * resets travel through the same queues as the bytes, so they arrive late and in order too.
 * Start() opens the sockets and launches the thread; Stop() wakes it through an eventfd, joins it
 * and only then closes what it was using.
 */
#include "link_emulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace railsim {
namespace {

using Clock = std::chrono::steady_clock;

// A socket that closes itself; Abort() closes with RST instead of FIN.
class Socket {
  public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    // Takes over `fd` and closes the one held before.
    void Reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int Fd() const { return fd_; }
    void Abort() {
        if (fd_ < 0) return;
        // Lingering for zero seconds makes close() drop unsent data and send RST. The descriptor
        // becomes -1, so the destructor does not close it a second time.
        const linger hard{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(std::exchange(fd_, -1));
    }

  private:
    int fd_;
};

// What one side sent, held until `due`: bytes, its clean close, or its reset.
struct Held {
    enum class Kind { kData, kClose, kReset };
    Kind kind = Kind::kData;
    Clock::time_point due;
    std::string bytes;
};

// One way of a relayed connection.
struct Way {
    // Due times do not decrease from front to back, since the clock is steady and `notBefore` is
    // fixed, so looking at the front is enough.
    std::deque<Held> held;
    std::size_t written = 0;        // bytes of held.front() already passed on
    bool readEnded = false;         // the sending side closed or reset: nothing more to read
    bool delivered = false;         // its close has been passed on
    Clock::time_point notBefore{};  // nothing of this way is released earlier
};

// Both sockets and both queues of one relayed connection. The pair ends when `reset` is set or
// when both ways have passed on their close.
struct Pair {
    Socket client;
    Socket target;
    Way up;    // client -> target
    Way down;  // target -> client
    bool targetConnected = false;
    bool clientBlocked = false;  // a write to the client would block: wait for EPOLLOUT
    bool targetBlocked = false;
    bool reset = false;  // end both sides with RST now
    // The event mask each socket has in the epoll set; 0 means that it is not in the set.
    std::uint32_t clientEvents = 0;
    std::uint32_t targetEvents = 0;
};

// Without this, Nagle's algorithm could hold small writes back and add a delay on top of the
// emulated one.
void SetNoDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

class Relay {
  public:
    // Each way gets half of the round trip: 50 ms becomes 25 ms up and 25 ms down.
    Relay(int epollFd, int listenFd, int wakeFd, std::string host, int port,
          std::chrono::milliseconds roundTrip, std::atomic<std::uint64_t>& accepted)
        : epoll_(epollFd),
          listenFd_(listenFd),
          wakeFd_(wakeFd),
          host_(std::move(host)),
          port_(port),
          half_(std::chrono::duration_cast<Clock::duration>(roundTrip) / 2),
          roundTrip_(roundTrip),
          accepted_(accepted) {}

    // Each turn handles the events first and then goes over every pair, because an item can fall
    // due without any event on its sockets. Pairs are erased only in that second pass, so the
    // pointers in byFd_ stay valid while a batch of events is handled.
    void Run() {
        std::array<epoll_event, 128> events{};
        for (;;) {
            const int n = Wait(events.data(), static_cast<int>(events.size()));
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                // Leaving destroys the Relay, and with it the pairs still open, whose sockets
                // close themselves.
                if (fd == wakeFd_) return;
                if (fd == listenFd_) {
                    AcceptAll();
                    continue;
                }
                const auto it = byFd_.find(fd);
                if (it == byFd_.end()) continue;
                OnEvent(*it->second, fd, events[i].events);
            }
            const Clock::time_point now = Clock::now();
            for (auto it = pairs_.begin(); it != pairs_.end();) {
                Pair& pair = *it->second;
                // Flush comes first because it can finish the pair or find a socket blocked, and
                // the two steps after it depend on that.
                Flush(pair, now);
                if (Finished(pair)) {
                    Drop(pair);
                    it = pairs_.erase(it);
                } else {
                    UpdateInterest(pair);
                    ++it;
                }
            }
        }
    }

  private:
    // Waits for events until the earliest held item falls due.
    int Wait(epoll_event* events, int capacity) {
        std::optional<Clock::time_point> next;
        for (const auto& [id, pair] : pairs_) {
            // A way that cannot be written yet is left out. Its overdue item would make the
            // timeout zero and the loop would spin; EPOLLOUT ends the wait for it instead.
            if (!pair->up.held.empty() && !pair->targetBlocked && pair->targetConnected) {
                next = std::min(next.value_or(Clock::time_point::max()), pair->up.held.front().due);
            }
            if (!pair->down.held.empty() && !pair->clientBlocked) {
                next =
                    std::min(next.value_or(Clock::time_point::max()), pair->down.held.front().due);
            }
        }
        timespec timeout{};
        // With nothing to release, the null timeout waits until a socket or the wake descriptor
        // reports.
        const timespec* wait = nullptr;
        if (next) {
            const auto left = std::max(Clock::duration::zero(), *next - Clock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            // 1.5 s is 1,500,000,000 ns and splits into 1 s and 500,000,000 ns.
            timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
            timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
            wait = &timeout;
        }
        // This call takes its timeout in nanoseconds, where epoll_wait would round the release
        // times to whole milliseconds.
        const int n = ::epoll_pwait2(epoll_, events, capacity, wait, nullptr);
        // A failed wait, for example one broken off by a signal, counts as no events, and the loop
        // still releases what is due.
        return n < 0 ? 0 : n;
    }

    // Takes connections until accept4 has no more to give, and opens one to the target for each.
    void AcceptAll() {
        for (;;) {
            sockaddr_in peer{};
            socklen_t peerLen = sizeof peer;
            const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &peerLen,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;
            accepted_.fetch_add(1);
            auto pair = std::make_unique<Pair>();
            pair->client.Reset(fd);
            SetNoDelay(fd);
            // The client's first bytes would have waited for the TCP handshake's round trip.
            pair->up.notBefore = Clock::now() + roundTrip_;
            const int target = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (target < 0) continue;
            pair->target.Reset(target);
            SetNoDelay(target);
            // The target sees the client's own address (a proxy's 127.0.0.(10+k)), as it would
            // without the relay.
            peer.sin_port = 0;
            ::bind(target, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<std::uint16_t>(port_));
            ::inet_pton(AF_INET, host_.c_str(), &addr.sin_addr);
            // The socket does not block, so EINPROGRESS is the usual answer and OnEvent learns the
            // result later. Any other error is passed to the client as a reset.
            const int rc = ::connect(target, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
            if (rc != 0 && errno != EINPROGRESS) {
                pair->client.Abort();
                continue;
            }
            pair->targetConnected = rc == 0;
            Register(pair->client.Fd(), EPOLLIN, &pair->clientEvents);
            // A socket that is still connecting becomes writable once the attempt has ended, well
            // or badly, hence EPOLLOUT until then.
            Register(pair->target.Fd(), pair->targetConnected ? EPOLLIN : EPOLLOUT,
                     &pair->targetEvents);
            // The map keeps plain pointers. They stay good when the unique_ptr moves into
            // `pairs_`, because the Pair itself does not move.
            byFd_[pair->client.Fd()] = pair.get();
            byFd_[pair->target.Fd()] = pair.get();
            pairs_.emplace(nextId_++, std::move(pair));
        }
    }

    void Register(int fd, std::uint32_t events, std::uint32_t* current) {
        epoll_event ev{};
        ev.events = events;
        ev.data.fd = fd;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
        *current = events;
    }

    // Notes what the socket is ready for and reads from it; writing is left to the Flush later in
    // the same turn.
    void OnEvent(Pair& pair, int fd, std::uint32_t events) {
        const bool isClient = fd == pair.client.Fd();
        // The first such event on the target ends its connect, and SO_ERROR tells whether it
        // succeeded.
        if (!isClient && !pair.targetConnected && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
            int error = 0;
            socklen_t len = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
            if (error != 0) {
                pair.reset = true;  // the target refused: so does the relay
                return;
            }
            pair.targetConnected = true;
        }
        // Only the flag is cleared here, which lets FlushWay try the socket again.
        if (events & EPOLLOUT) (isClient ? pair.clientBlocked : pair.targetBlocked) = false;
        // Hang-ups and errors are read as well, so that recv reports the end or the reset and it
        // joins the queue behind earlier bytes.
        if (events & (EPOLLIN | EPOLLHUP | EPOLLERR | EPOLLRDHUP)) {
            Read(fd, isClient ? pair.up : pair.down);
        }
    }

    // Takes everything the socket has, stamped with when it may go on.
    void Read(int fd, Way& way) {
        // The end of a way is queued once; a later hang-up on the same socket must not add
        // another.
        if (way.readEnded) return;
        std::array<char, 65536> buffer{};
        for (;;) {
            const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
            // With a 100 ms round trip, bytes read 1 ms after the accept wait for `notBefore` at
            // 100 ms and are due at 150 ms. Bytes read at 400 ms are due at 450 ms.
            const Clock::time_point due = std::max(Clock::now(), way.notBefore) + half_;
            if (got > 0) {
                way.held.push_back(
                    {Held::Kind::kData, due, std::string(buffer.data(), static_cast<size_t>(got))});
                continue;
            }
            // Nothing is lost by returning on EINTR: epoll is level-triggered here and reports the
            // socket again while it has data.
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
            way.readEnded = true;
            way.held.push_back({got == 0 ? Held::Kind::kClose : Held::Kind::kReset, due, {}});
            return;
        }
    }

    void Flush(Pair& pair, Clock::time_point now) {
        // Until the target is connected the client's bytes stay queued, even when they are
        // overdue.
        if (pair.targetConnected)
            FlushWay(pair, pair.up, pair.target.Fd(), pair.targetBlocked, now);
        FlushWay(pair, pair.down, pair.client.Fd(), pair.clientBlocked, now);
    }

    // Passes on the due items of one way in order and stops at the first that is not due or does
    // not fit. Once `reset` is set, whatever is still queued is given up.
    void FlushWay(Pair& pair, Way& way, int to, bool& blocked, Clock::time_point now) {
        while (!pair.reset && !blocked && !way.held.empty() && way.held.front().due <= now) {
            Held& head = way.held.front();
            if (head.kind == Held::Kind::kReset) {
                pair.reset = true;
                return;
            }
            // Only the writing half is shut, so the other way can go on carrying an answer after a
            // side has finished sending.
            if (head.kind == Held::Kind::kClose) {
                ::shutdown(to, SHUT_WR);
                way.delivered = true;
                way.held.pop_front();
                continue;
            }
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a
            // SIGPIPE.
            const ssize_t sent = ::send(to, head.bytes.data() + way.written,
                                        head.bytes.size() - way.written, MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EAGAIN || errno == EINTR) {
                    blocked = true;
                } else {
                    pair.reset = true;  // the receiver is gone: tell the sender the same way
                }
                return;
            }
            way.written += static_cast<std::size_t>(sent);
            // A short write means the socket's buffer is full. If 4,000 of 10,000 bytes went out,
            // `written` is 4,000 and the next try sends the other 6,000.
            if (way.written < head.bytes.size()) {
                blocked = true;
                return;
            }
            way.written = 0;
            way.held.pop_front();
        }
    }

    static bool Finished(const Pair& pair) {
        return pair.reset || (pair.up.delivered && pair.down.delivered);
    }

    // Fits the epoll masks to the state after the flush. The target is not read before it is
    // connected, and a side that has ended is not read again.
    void UpdateInterest(Pair& pair) {
        const auto want = [](bool reading, bool blocked, bool connecting) {
            std::uint32_t events = reading ? EPOLLIN : 0u;
            // EPOLLOUT is asked for only when needed, because an idle socket is nearly always
            // writable and would wake every wait.
            if (blocked || connecting) events |= EPOLLOUT;
            return events;
        };
        Modify(pair.client.Fd(), want(!pair.up.readEnded, pair.clientBlocked, false),
               pair.clientEvents);
        Modify(pair.target.Fd(),
               want(!pair.down.readEnded && pair.targetConnected, pair.targetBlocked,
                    !pair.targetConnected),
               pair.targetEvents);
    }

    // A socket with nothing to wait for leaves the set: a closed one would otherwise report
    // EPOLLHUP on every wait until its pair is done.
    void Modify(int fd, std::uint32_t events, std::uint32_t& current) {
        if (events == current) return;
        epoll_event ev{};
        ev.events = events;
        ev.data.fd = fd;
        // A mask going from 0 to something adds the socket again, since going to 0 had removed it.
        const int op = events == 0 ? EPOLL_CTL_DEL : current == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
        ::epoll_ctl(epoll_, op, fd, &ev);
        current = events;
    }

    // The map entries must go before the sockets close, because the system can give the same
    // descriptor number to the next connection. Without a reset the sockets are closed by the
    // Pair's destructor, when the caller erases it.
    void Drop(Pair& pair) {
        byFd_.erase(pair.client.Fd());
        byFd_.erase(pair.target.Fd());
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, pair.client.Fd(), nullptr);
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, pair.target.Fd(), nullptr);
        if (pair.reset) {
            pair.client.Abort();
            pair.target.Abort();
        }
    }

    int epoll_;
    int listenFd_;
    int wakeFd_;
    std::string host_;
    int port_;
    Clock::duration half_;
    Clock::duration roundTrip_;
    std::atomic<std::uint64_t>& accepted_;
    // Pairs are keyed by a running number, which is not reused as descriptors are.
    std::uint64_t nextId_ = 0;
    std::unordered_map<std::uint64_t, std::unique_ptr<Pair>> pairs_;
    std::unordered_map<int, Pair*> byFd_;
};

}  // namespace

LinkEmulator::LinkEmulator(std::string targetHost, int targetPort,
                           std::chrono::milliseconds roundTrip)
    : targetHost_(std::move(targetHost)), targetPort_(targetPort), roundTrip_(roundTrip) {}

LinkEmulator::~LinkEmulator() {
    Stop();
}

// Opens everything in the calling thread, so failures reach the caller as exceptions and the port
// is known before the thread runs.
void LinkEmulator::Start() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("link emulator: no socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in `addr` is still 0, so bind picks a free one and getsockname reads back which.
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 1024) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(std::exchange(listenFd_, -1));
        throw std::runtime_error("link emulator: cannot listen");
    }
    port_ = ntohs(addr.sin_port);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    if (wakeFd_ < 0 || epollFd < 0) throw std::runtime_error("link emulator: no epoll");
    for (const int fd : {listenFd_, wakeFd_}) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
    }
    thread_ = std::thread([this, epollFd] {
        // The thread owns the epoll descriptor. The Relay is a temporary of the next statement, so
        // it is gone before this closes.
        const Socket epoll(epollFd);
        Relay(epollFd, listenFd_, wakeFd_, targetHost_, targetPort_, roundTrip_, accepted_).Run();
    });
}

// Can be called again or without a Start(): a thread that is not joinable and descriptors at -1
// are passed over.
void LinkEmulator::Stop() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        // Makes the eventfd readable, which ends Run(). The join must come before the closes
        // below, since the thread still waits on both descriptors.
        [[maybe_unused]] const ssize_t rc = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    if (listenFd_ >= 0) ::close(std::exchange(listenFd_, -1));
    if (wakeFd_ >= 0) ::close(std::exchange(wakeFd_, -1));
}

}  // namespace railsim
