/*
 * Builds the simulated service out of its servers, tinyproxy children and shared state, and takes
 * them down again in a set order. Impl owns the parts, and the public methods hand their work to
 * one or more of them. The servers work on the same office, fault table and event log through
 * references, so these must exist before the servers start and outlive them. Proxy faults are kept
 * apart from request faults: they act on the child processes and on the list the provider gives
 * out.
 */
#include "simulator.h"

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

#include "control_server.h"
#include "event_log.h"
#include "fault_table.h"
#include "garbage_proxy.h"
#include "provider_server.h"
#include "push_inbox.h"
#include "rate_limiter.h"
#include "service_server.h"
#include "ticket_office.h"
#include "tinyproxy_process.h"
#include "tls_material.h"

namespace railsim {
namespace {

// A state folder of its own when the caller gives none; removed again at the end.
std::string MakeTempStateDir() {
    // mkdtemp replaces the six X in place and creates the folder, so `pattern` holds the real name
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "railsim-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a state folder");
    return pattern;
}

}  // namespace

// Members are built in the order they are declared, and the constructor relies on it:
// `ownStateDir` reads `options`, `stateDir` reads `ownStateDir`, and `office` is given `events`.
struct Simulator::Impl {
    explicit Impl(SimOptions o)
        : options(std::move(o)),
          ownStateDir(options.stateDir.empty()),
          stateDir(ownStateDir ? MakeTempStateDir() : options.stateDir),
          office(options.scenario, events) {}

    // Also runs when the Simulator constructor throws halfway, because impl_ is complete by then.
    // Each step therefore has to cope with servers that were never started.
    ~Impl() {
        // Stalled requests and the slow provider must not hold up the servers' shutdown.
        faults.StopPauses();
        // The servers go before the proxies: control calls into the Simulator, and the provider
        // reads the proxy list through it.
        control.reset();
        provider.reset();
        service.reset();
        // A stopped proxy would only hear its stop once it runs again.
        ApplyProxyFaults({});
        StopTogether(proxies);
        if (ownStateDir) {
            // The error code overload keeps a failed removal from throwing out of a destructor.
            std::error_code ignored;
            std::filesystem::remove_all(stateDir, ignored);
        }
    }

    SimOptions options;
    bool ownStateDir;
    std::string stateDir;
    TlsFiles tls;
    EventLog events;
    FaultTable faults;
    RateLimiter limiter;
    PushInbox pushes;
    TicketOffice office;
    std::vector<TinyproxyProcess> proxies;
    std::unique_ptr<ServiceServer> service;
    std::unique_ptr<HttpListener> provider;
    std::unique_ptr<HttpListener> control;

    // Proxy faults of the scenario: "silent" proxies are stopped (SIGSTOP) and the others run;
    // a "garbage" one is listed in place of its proxy.
    void ApplyProxyFaults(const std::map<std::string, std::string>& wanted) {
        // The lock covers both fault containers, which ListedProxies reads when the provider or a
        // caller asks for the list.
        const std::lock_guard lock(proxyFaultMutex);
        for (std::size_t i = 0; i < proxies.size(); ++i) {
            // Faults are keyed by position from 1, so proxies[0] is "1". A number with no proxy
            // behind it is never looked up and has no effect.
            const std::string number = std::to_string(i + 1);
            const auto fault = wanted.find(number);
            const bool silent = fault != wanted.end() && fault->second == "silent";
            // `wanted` is the whole new state, not an addition, and a signal goes out only on a
            // change. {"3": "silent"} stops proxy 3 once; a later map without "3" lets it run
            // again.
            if (silent != silentProxies.contains(number)) {
                kill(proxies[i].Pid(), silent ? SIGSTOP : SIGCONT);
                if (silent) silentProxies.insert(number);
                if (!silent) silentProxies.erase(number);
            }
            const bool garbage = fault != wanted.end() && fault->second == "garbage";
            // A garbage proxy that is already up is kept, so its address stays the same when the
            // same faults are applied again.
            if (garbage && !garbageProxies.contains(number)) {
                garbageProxies.emplace(number, std::make_unique<GarbageProxy>());
            }
            if (!garbage) garbageProxies.erase(number);
        }
    }

    std::vector<std::string> ListedProxies() {
        const std::lock_guard lock(proxyFaultMutex);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < proxies.size(); ++i) {
            const auto garbage = garbageProxies.find(std::to_string(i + 1));
            out.push_back(garbage != garbageProxies.end() ? garbage->second->Address()
                                                          : proxies[i].Address());
        }
        return out;
    }

    std::mutex proxyFaultMutex;
    std::set<std::string> silentProxies;
    std::map<std::string, std::unique_ptr<GarbageProxy>> garbageProxies;
};

// The order matters: the service needs the certificate files, and the proxies must be in place
// before the provider can list them. Control comes last because it gets the whole Simulator, whose
// ServiceBase() and ProviderBase() use the servers started before it.
Simulator::Simulator(SimOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
    Impl& s = *impl_;
    std::filesystem::create_directories(s.stateDir);
    s.tls = EnsureTlsMaterial(s.stateDir);
    if (s.options.startProxies) {
        const int count = std::min(s.options.scenario.proxyCount, 200);
        for (int i = 0; i < count; ++i) {
            // Each proxy sends from an address of its own, so the service can tell them apart.
            s.proxies.emplace_back(s.stateDir + "/proxies/" + std::to_string(i + 1),
                                   "127.0.0." + std::to_string(11 + i));
        }
    }
    s.service = std::make_unique<ServiceServer>(
        s.office, s.events, s.faults, s.limiter, s.pushes, s.tls.serverCert, s.tls.serverKey,
        s.options.servicePort, s.options.serviceThreads, s.options.recordAnswers);
    // The provider gets functions instead of values, so what it asks for reflects a scenario or
    // proxy fault set later.
    s.provider = StartProvider(
        {[this] { return ProxyAddresses(); }, [this] { return impl_->office.CurrentScenario(); }},
        s.faults, s.options.providerPort);
    s.control = StartControl(*this, s.options.controlPort);
    s.ApplyProxyFaults(s.options.scenario.proxyFaults);
}

Simulator::~Simulator() = default;

// The port comes from the running listener, since option 0 means that a free one was picked.
std::string Simulator::ServiceBase() const {
    return "https://127.0.0.1:" + std::to_string(impl_->service->Port());
}

std::string Simulator::ProviderBase() const {
    return "http://127.0.0.1:" + std::to_string(impl_->provider->Port());
}

std::string Simulator::ControlBase() const {
    return "http://127.0.0.1:" + std::to_string(impl_->control->Port());
}

std::string Simulator::CaFile() const {
    return impl_->tls.caCert;
}

std::vector<std::string> Simulator::ProxyAddresses() const {
    return impl_->ListedProxies();
}

// The running proxies stay as they are in number: a different proxyCount in the new scenario
// starts or ends none. The proxy faults of the old scenario are replaced by those of the new one.
void Simulator::LoadScenario(const Scenario& scenario) {
    impl_->office.Load(scenario);
    impl_->limiter.Reset();
    impl_->ApplyProxyFaults(scenario.proxyFaults);
}

void Simulator::SetSeats(const std::string& trainCode, const std::string& date,
                         const std::string& seatClass, int count, std::chrono::milliseconds delay) {
    impl_->office.SetSeats(trainCode, date, seatClass, count, delay);
}

int Simulator::Seats(const std::string& trainCode, const std::string& date,
                     const std::string& seatClass) const {
    return impl_->office.Seats(trainCode, date, seatClass);
}

void Simulator::InjectFault(const std::string& path, const Fault& fault) {
    impl_->faults.Add(path, fault);
}

void Simulator::SetProxyFaults(const std::map<std::string, std::string>& faults) {
    impl_->ApplyProxyFaults(faults);
}

// Drops the faults injected on request paths only; proxies gone bad stay so until SetProxyFaults
// or LoadScenario changes them.
void Simulator::ClearFaults() {
    impl_->faults.Clear();
}

std::vector<Event> Simulator::Events() const {
    return impl_->events.Since(0);
}

std::vector<Event> Simulator::EventsSince(std::int64_t sinceUs) const {
    return impl_->events.Since(sinceUs);
}

void Simulator::ClearEvents() {
    impl_->events.Clear();
}

std::vector<Event> Simulator::TakeEvents() {
    return impl_->events.Take();
}

Scenario Simulator::CurrentScenario() const {
    return impl_->office.CurrentScenario();
}

nlohmann::json Simulator::Pushes() const {
    return impl_->pushes.Received();
}

void Simulator::ClearPushes() {
    impl_->pushes.Clear();
}

int Simulator::EndSessions(const std::string& account) {
    return impl_->office.EndSessions(account);
}

nlohmann::json Simulator::Orders() const {
    return impl_->office.Orders();
}

}  // namespace railsim
