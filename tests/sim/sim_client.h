#pragma once
// A real HTTPS client (libcurl) for the simulator's tests: its own cookie store, the CA the
// simulator made, optionally an HTTP proxy, and a fresh connection for every request.

#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

#include "simulator.h"

namespace railsim::test {

struct HttpResult {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::vector<std::string> setCookies;  // the Set-Cookie values of the answer
    double seconds = 0;
};

// The header lines the program sends with its order requests.
std::vector<std::string> XhrHeaders(const std::string& serviceBase);

class SimClient {
  public:
    SimClient(std::string serviceBase, std::string caFile, std::string proxy = "");
    explicit SimClient(const Simulator& sim, std::string proxy = "");

    HttpResult Get(const std::string& pathAndQuery);
    HttpResult Post(const std::string& path, const std::string& body);
    HttpResult Send(const std::string& method, const std::string& pathAndQuery,
                    const std::string& body, const std::vector<std::string>& headers,
                    long timeoutMs = 10000);
    std::string Cookie(const std::string& name) const;

  private:
    std::string base_;
    std::string caFile_;
    std::string proxy_;
    std::unique_ptr<CURL, void (*)(CURL*)> curl_;
};

// TextBetween of the client: the text after the first `start` up to the next `end`.
std::string Between(const std::string& text, const std::string& start, const std::string& end);
std::vector<std::string> SplitFields(const std::string& entry);
// UrlEncode of the client: UTF-8 bytes percent-encoded, keeping '-', '.', digits and letters.
std::string UrlEncode(const std::string& text);

// A scenario small enough to reason about: accounts alice and bob, trains G1 and K101.
Scenario TestScenario();
// The travel date the tests use: a few days into the sale window, China time.
std::string TravelDate();

}  // namespace railsim::test
