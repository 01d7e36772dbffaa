#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "service/answer_parsers.h"
#include "service/order_presence.h"
#include "service/passenger_strings.h"
#include "service/proxy_pool.h"
#include "service/records.h"
#include "service/service_clock.h"
#include "service/step_result.h"
#include "transport/shared_cookies.h"
#include "transport/web_request.h"

namespace railgrab {

struct ServiceSettings {
    std::string serviceBase;      // e.g. "https://127.0.0.1:18443"
    std::string proxySourceBase;  // e.g. "http://127.0.0.1:18080"
    TransportConfig transport;
};

// The service's answer to too many queries from one address, which QueryTicketsForGrab reports
// as StepOutcome::kBusy.
inline constexpr const char* kBusyQueryAnswer = "网络可能存在问题，请您重试一下！";

// Header texts of the service's requests.
std::string XhrHeaders(const std::string& serviceBase);
std::string PageHeaders();
std::string CaptchaHeaders(const std::string& serviceBase);
std::string PassengerListHeaders(const std::string& serviceBase);
// The remaining-ticket queries: the query page as referrer and a browser's user agent.
std::string TicketQueryHeaders(const std::string& serviceBase);

// Unix time in milliseconds (13 digits), or seconds (10) with secondsOnly. On a machine
// running on China time this is what counting from local 1970-01-01 08:00 gives.
std::string TimestampText(bool secondsOnly = false, std::chrono::system_clock::time_point now =
                                                        std::chrono::system_clock::now());

// The one object that talks to the ticketing service: one method per protocol step. It holds
// the station list (read-only after construction), the two shared cookie texts and the proxy
// pool; every call keeps its answer to itself, so all threads may call it at once.
class ServiceClient {
  public:
    explicit ServiceClient(ServiceSettings settings);

    const ServiceSettings& Settings() const { return settings_; }

    // Program-wide state owned here so that tests can build isolated clients.
    SharedCookies SessionCookies;
    SharedCookies OrderCookies;
    ProxyPool Proxies;
    std::vector<StationRecord> Stations;

    // Clock used by TimestampText in QueryOrderWaitTime and by the window's payment countdown;
    // tests may replace it while no other thread reads it.
    std::function<std::chrono::system_clock::time_point()> Now = [] {
        return std::chrono::system_clock::now();
    };

    // Login and captcha. Login: kOk, kBadCaptcha, kRefused with the service's message, or
    // kNoAnswer. The picture's bytes are empty when no answer arrived.
    StepResult Login(const std::string& userName, const std::string& password,
                     const std::string& answer);
    std::string GetCaptchaImage();
    // How many logins have succeeded so far: a new number means a new session. Any thread.
    std::uint64_t Logins() const { return logins_.load(); }

    // Passengers: appends to `passengers`. kOk, kRefused with the service's message,
    // kNotLoggedIn when the service sends the requests to its login page, or kNoAnswer.
    StepResult LoadPassengers(std::vector<PassengerRecord>& passengers);

    // Stations.
    void LoadStations();
    void SearchStations(const std::string& typed, bool pinyinMode,
                        std::vector<std::string>& matches) const;

    // Remaining tickets. QueryTickets: kOk (also with no train), kRefused with the service's
    // message, kUnreadable (no list) or kNoAnswer. QueryTicketsForGrab: kOk, kRefused with the
    // service's message, kNotLoggedIn (the service's message of that text), kNoResult (none of
    // the trains), kBusy (the service's busy message, or an answer with no body at all), kNotSent
    // (the worker's proxy entry does not exist) or kNoAnswer. One query answers for all of
    // `trainCodes`: `trains` gets the record of each the answer holds, in their order, and
    // nothing but on kOk.
    StepResult QueryTickets(bool student, const std::string& date, std::string& from,
                            std::string& to, std::vector<TrainRecord>& trains);
    StepResult QueryTicketsForGrab(bool student, const std::string& date, std::string& from,
                                   std::string& to, const std::vector<std::string>& trainCodes,
                                   std::vector<TrainRecord>& trains, bool useProxy, int proxyIndex);

    // Order submission: kOk, kRefused with the step's reason, kUnreadable (CheckUser without a
    // verdict, LoadOrderPage without its values, ConfirmSingleForQueue with an answer that is
    // neither a success nor a refusal), or kNoAnswer; kNotLoggedIn from every step without a
    // valid login (CheckUser and CheckUserViaProxy, SubmitOrderRequest and the steps after it,
    // ResultOrderForDcQueue included, also when the service sends the request to its login
    // page). After ConfirmSingleForQueue, kNoAnswer and kUnreadable mean the order may have been
    // queued. CheckOrderInfo always overwrites its out values, `choiceFlags` with what its
    // answer allows the queue entry to choose (nothing without an answer).
    StepResult CheckUser();
    StepResult CheckUserViaProxy();
    StepResult SubmitOrderRequest(const std::string& secretStr, const std::string& trainDate,
                                  const std::string& backTrainDate, const std::string& purposeCodes,
                                  const std::string& fromStationName,
                                  const std::string& toStationName);
    StepResult LoadOrderPage(std::string& token, std::string& leftTicketStr, std::string& trainDate,
                             std::string& keyCheckIsChange);
    // CheckOrderInfo checks the order of every one of `passengers` (up to the order page's
    // maxTicketNum, 5) in seat type `seatType`, in one request.
    StepResult CheckOrderInfo(const std::string& seatType,
                              std::span<const OrderPassenger> passengers,
                              std::string& passengerTicketStr, std::string& oldPassengerStr,
                              const std::string& token, SeatChoiceFlags& choiceFlags);
    StepResult GetQueueCount(const std::string& trainDate, const std::string& trainNo,
                             const std::string& stationTrainCode, const std::string& seatType,
                             const std::string& fromStationTelecode,
                             const std::string& toStationTelecode, const std::string& leftTicket,
                             const std::string& purposeCodes, const std::string& token);
    StepResult ConfirmSingleForQueue(const std::string& passengerTicketStr,
                                     const std::string& oldPassengerStr,
                                     const std::string& randCode, const std::string& purposeCodes,
                                     const std::string& keyCheckIsChange,
                                     const std::string& leftTicketStr,
                                     const std::string& trainLocation,
                                     const std::string& chooseSeats,
                                     const std::string& seatDetailType, const std::string& roomType,
                                     const std::string& dwAll, const std::string& token);

    // Queue and result. QueryOrderWaitTime gives the order number, or empty.
    std::string QueryOrderWaitTime(const std::string& tourFlag, const std::string& token);
    StepResult ResultOrderForDcQueue(const std::string& orderSequenceNo, const std::string& token);
    // Whether the unpaid-order list holds `wanted`, asked with the order steps' session: what
    // ReadOrderPresence reads, kUnknown without an answer or on the login page.
    OrderPresence LookForOrder(const WantedOrder& wanted);

    // Order lookup and cancellation. QueryUnfinishedOrders: kOk, kNoResult (the service lists
    // no unpaid order), kRefused with the service's message, kNotLoggedIn (also when the
    // service sends the request to its login page) or kNoAnswer; `answerText` gets the answer.
    // CancelUnfinishedOrder: kOk, kRefused with the refusal's reason or "失败", kNotLoggedIn or
    // kNoAnswer. QueryOrders appends the tickets of the orders made between the two days
    // (yyyy-MM-dd): what ParseOrderList returns, kNotLoggedIn when the service sends the
    // request to its login page, or kNoAnswer.
    StepResult QueryUnfinishedOrders(std::string& answerText);
    StepResult CancelUnfinishedOrder(const std::string& sequenceNo);
    StepResult QueryOrders(const std::string& startDate, const std::string& endDate,
                           std::vector<FinishedOrderRecord>& orders);
    // The address of the service's payment page for an unpaid order, under the service base.
    std::string PaymentPageUrl(const std::string& sequenceNo) const;

    // The service's clock against this machine's, from the Date headers of a few login-page
    // fetches (about one a second; a few seconds in all) on a connection of its own, kept
    // between them unless fresh connections are set. Cookies the pages hand out are dropped:
    // the session stays as it is. Unmeasured when no page came back with a date.
    ClockOffset MeasureServiceClock() const;

    // Proxy list download into Proxies: kOk, kNoResult (no entry) or kNoAnswer.
    StepResult FetchProxyList();
    // The same while grabbing: the workers keep the list they have until a new one with at
    // least one entry has come, which then replaces it in one switch.
    StepResult RefetchProxyList();

  private:
    ServiceSettings settings_;
    TelecodeIndex telecodeIndex_;  // over Stations, rebuilt by LoadStations
    std::atomic<std::uint64_t> logins_{0};
};

}  // namespace railgrab
