#pragma once
// In-process API of the simulated ticketing service (railgrab-sim). Tests start one
// Simulator per fixture on free loopback ports; the railgrab-sim program wraps the same class.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace railsim {

struct Passenger {
    std::string name;           // passenger_name
    std::string sexCode = "M";  // "M" / "F"
    std::string idTypeCode = "1";
    std::string idTypeName = "中国居民身份证";
    std::string idNo;
    std::string type = "1";  // "1" 成人, "2" 儿童, "3" 学生, "4" 残军
    std::string typeName = "成人";
    std::string mobile;
};

struct Account {
    std::string userName;
    std::string password;
    std::vector<Passenger> passengers;
};

// Seat classes by the service's wire names of the availability fields.
// Keys: "商务座" "一等座" "二等座" "高级软卧" "软卧" "动卧" "硬卧" "软座" "硬座" "无座" "其他".
struct Train {
    std::string code;      // "G1"
    std::string trainNo;   // "24000000G10I"
    std::string from;      // telegraph code of the queried from station, e.g. "VNP"
    std::string to;        // e.g. "AOH"
    std::string depart;    // "09:00"
    std::string arrive;    // "13:28"
    std::string duration;  // "04:28"
    std::string location = "P2";
    std::map<std::string, int> seats;  // class -> tickets left; a class not listed: empty field
    std::string startStation;          // the whole train's first station; empty: `from`
    std::string endStation;            // the whole train's last station; empty: `to`
    std::string fromNo = "01";         // station numbers of `from` and `to` along the train's route
    std::string toNo = "02";
};

// Seats that come back once somebody starts grabbing a train: `afterSeconds` after the grab's
// first query (a third query of the train's route and date within ten seconds, which a person
// clicking the query button does not reach but a grab loop does).
struct SeatRelease {
    std::string trainCode;
    std::string seatClass;
    int count = 0;
    int afterSeconds = 60;
};

// Tickets that go on sale at a set moment of the service's clock: from `at` ("yyyy-MM-dd
// HH:mm:ss", China time as the service tells it) the class has `count` tickets on `date`.
struct SaleOpening {
    std::string trainCode;
    std::string date;  // "yyyy-MM-dd"
    std::string seatClass;
    int count = 0;
    std::string at;
};

struct Scenario {
    std::vector<Account> accounts;
    std::vector<Train> trains;  // offered on every date of the sale window
    int saleWindowDays = 30;
    std::vector<int> captchaRightTiles;  // tiles 1-8 (row by row); empty: drawn at random
    int queueSeconds = 2;                // queryOrderWaitTime counts down this long
    int queriesPerSecondLimit = 0;       // per source address; 0: no limit
    int banSeconds = 0;                  // after the limit is passed; 0: only that request busy
    bool nightlyClosure = false;
    int proxyCount = 20;                              // tinyproxy processes started
    std::string providerMode = "normal";              // "normal", "empty", "single", "slow"
    std::map<std::string, std::string> stationNames;  // telegraph code -> name, for `map`
    int paySeconds = 1800;             // an unpaid order expires this long after it was made
    int tokenSeconds = 300;            // secretStr and remaining-ticket tokens stay valid
    int captchaSeconds = 300;          // a captcha picture stays valid
    std::string limitAnswer = "busy";  // over the query limit: "busy" envelope or "empty" body
    int closureStartHour = 23;         // nightly closure, China time, when `nightlyClosure`
    int closureEndHour = 6;
    int maxCancelsPerDay = 3;  // more cancellations: checkOrderInfo refuses
    std::string queueRefusal;  // not empty: every queued order ends with -2 and this
    // The service's rule that an account with a queued or unpaid order orders nothing more;
    // off, further orders go through and each page token's wait finds its own order.
    bool oneOpenOrderPerAccount = true;
    // A request that needs a login and comes without one is sent on to the login page (302 to
    // /otn/login/init) instead of getting its JSON refusal: the other way a lapsed session
    // shows, which a client has to read from where the request ended up.
    bool lapsedSessionToLoginPage = false;
    int providerSlowMs = 3000;  // the "slow" provider answers after this long
    // Proxies gone bad, by their number in the provider's list (from 1, as a text): "silent"
    // stops that proxy (it takes connections and never answers), "garbage" lists in its place
    // a proxy that answers every client with garbage.
    std::map<std::string, std::string> proxyFaults;
    std::vector<SeatRelease> releases;
    std::vector<SaleOpening> openings;
    // The service's clock runs this far ahead of the host's (behind when negative): its Date
    // headers and its sale openings follow it.
    int clockOffsetMs = 0;

    static Scenario Demo();  // the built-in demo scenario
    static Scenario FromJson(const nlohmann::json& j);
    nlohmann::json ToJson() const;
};

// A fault injected on one path (or "*" for every path); applies to the next `count`
// requests (-1: until cleared).
struct Fault {
    std::string kind;      // "latency", "stall", "reset", "http500", "truncate", "close",
                           // "malformed", "message", "busy", "empty", "ban"
    int milliseconds = 0;  // latency / stall length
    std::string message;   // for "message"
    int count = -1;
    std::string source;  // only requests from this address (e.g. "127.0.0.12"); empty: any
};

// One record per request the service received.
struct Event {
    std::int64_t timeUs = 0;      // monotonic clock, microseconds
    std::int64_t answeredUs = 0;  // same clock: when the answer was ready to go out
    std::string method;
    std::string path;
    std::string query;  // raw, after "?"
    std::string body;   // raw bytes
    // As received, except that the HTTP library keeps them sorted by name, not in wire order.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string source;   // remote address, e.g. "127.0.0.11" for proxy 1; "control" for
                          // seat changes made through the control API
    std::string session;  // JSESSIONID value or ""
    std::string outcome;  // e.g. "showed tickets", "order taken", "busy", "refused"
    std::string answer;   // the body sent back, kept only with SimOptions::recordAnswers
};

struct SimOptions {
    std::string stateDir;  // CA, certificate, tinyproxy configs; created if missing
    int servicePort = 0;   // 0: a free port
    int providerPort = 0;
    int controlPort = 0;         // JSON control API over HTTP on loopback
    bool startProxies = true;    // start scenario.proxyCount tinyproxy processes
    int serviceThreads = 320;    // the grab engine polls with up to 310 workers at once
    bool recordAnswers = false;  // keep each answer's body in its event (seed capture)
    Scenario scenario = Scenario::Demo();
};

class Simulator {
  public:
    explicit Simulator(SimOptions options);  // starts everything; throws on failure
    ~Simulator();                            // stops servers and proxies
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    std::string ServiceBase() const;   // "https://127.0.0.1:PORT"
    std::string ProviderBase() const;  // "http://127.0.0.1:PORT"
    std::string ControlBase() const;   // "http://127.0.0.1:PORT"
    std::string CaFile() const;        // PEM of the CA that signed the service's certificate
    // "127.0.0.1:PORT", in provider order (a "garbage" proxy in its place).
    std::vector<std::string> ProxyAddresses() const;

    void LoadScenario(const Scenario& scenario);
    // Sets the tickets left of one class of a train on a date ("yyyy-MM-dd"), at once or after
    // `delay` ("sold out now, 5 at +60 s").
    void SetSeats(const std::string& trainCode, const std::string& date,
                  const std::string& seatClass, int count,
                  std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    int Seats(const std::string& trainCode, const std::string& date,
              const std::string& seatClass) const;
    void InjectFault(const std::string& path, const Fault& fault);
    // Proxies going bad (or good again) during a run, as Scenario::proxyFaults, with the rest
    // of the service as it is.
    void SetProxyFaults(const std::map<std::string, std::string>& faults);
    void ClearFaults();

    std::vector<Event> Events() const;
    std::vector<Event> EventsSince(std::int64_t sinceUs) const;  // timeUs >= sinceUs
    void ClearEvents();
    // Events() and ClearEvents() in one step, so that no event falls between them.
    std::vector<Event> TakeEvents();
    Scenario CurrentScenario() const;

    // The orders the service holds (placed, unpaid or cancelled), as JSON objects.
    nlohmann::json Orders() const;
    // What the push receivers under /push/ got (see push_inbox.h), oldest first, and forgetting it.
    nlohmann::json Pushes() const;
    void ClearPushes();
    // Ends the logged-in sessions of an account (a lapsed login); returns how many there were.
    int EndSessions(const std::string& account);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace railsim
