/*
 * Sends HTTPS requests through one libcurl handle per client and takes the answers apart for the
 * tests. Get and Post add the usual headers and end in Send, where curl's callbacks fill an
 * HttpResult with body and cookies. The handle outlives each request, so cookies from one answer
 * go out with the next and a login carries over to later steps. The free functions cut values out
 * of answer text, encode form values and build the accounts, trains and date the tests share.
 */
#include "sim_client.h"

#include <chrono>

#include "china_time.h"
#include "identity_numbers.h"
#include "route_scenario.h"

namespace railsim::test {
namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};
// Built before main runs, so curl's global setup is done before a test starts threads that create
// their own handles.
const CurlGlobal curlGlobal;

// Curl may deliver a body in several pieces, none of them NUL-terminated, so each is appended by
// length. Returning anything but the full byte count would abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Curl passes one header line per call, line ending included. The name is matched exactly, with
// its capitals and one space. Lines that do not match still return their full size, since a
// smaller count would end the transfer with an error.
std::size_t CollectHeader(char* data, std::size_t size, std::size_t count, void* out) {
    const std::string line(data, size * count);
    const std::string name = "Set-Cookie: ";
    if (line.compare(0, name.size(), name) == 0) {
        std::string value = line.substr(name.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
        static_cast<std::vector<std::string>*>(out)->push_back(value);
    }
    return size * count;
}

// Type "3" is named as a student and any other type as an adult. The idTypeCode that
// CheckOrderInfo sends keeps Passenger's own default.
Passenger MakePassenger(const std::string& name, const std::string& id, const std::string& type) {
    Passenger p;
    p.name = name;
    p.idNo = id;
    p.type = type;
    p.typeName = type == "3" ? "学生" : "成人";
    return p;
}

}  // namespace

std::vector<std::string> XhrHeaders(const std::string& serviceBase) {
    return {"X-Requested-With: XMLHttpRequest",
            "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like "
            "Gecko) Chrome/49.0.2623.75 Safari/537.36",
            "Content-Type: application/x-www-form-urlencoded; charset=UTF-8",
            "Referer: " + serviceBase + "/otn/login/init", "Upgrade-Insecure-Requests: 1"};
}

// Owning the handle through unique_ptr makes a client movable but not copyable, so two clients
// never share a handle or its cookies.
SimClient::SimClient(std::string serviceBase, std::string caFile, std::string proxy)
    : base_(std::move(serviceBase)),
      caFile_(std::move(caFile)),
      proxy_(std::move(proxy)),
      curl_(curl_easy_init(), curl_easy_cleanup) {
    curl_easy_setopt(curl_.get(), CURLOPT_COOKIEFILE, "");  // an in-memory cookie store
}

SimClient::SimClient(const Simulator& sim, std::string proxy)
    : SimClient(sim.ServiceBase(), sim.CaFile(), std::move(proxy)) {}

HttpResult SimClient::Get(const std::string& pathAndQuery) {
    return Send("GET", pathAndQuery, "", XhrHeaders(base_));
}

HttpResult SimClient::Post(const std::string& path, const std::string& body) {
    return Send("POST", path, body, XhrHeaders(base_));
}

// Options stay set on the handle between calls, so each request sets again whatever may differ
// from the last. A failed transfer does not throw: the caller finds the error in code, and body
// may be empty or cut short.
HttpResult SimClient::Send(const std::string& method, const std::string& pathAndQuery,
                           const std::string& body, const std::vector<std::string>& headers,
                           long timeoutMs) {
    CURL* c = curl_.get();
    HttpResult result;
    const std::string url = base_ + pathAndQuery;
    curl_slist* list = nullptr;
    for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
    // Curl keeps only the pointer to this list, so the list must live until the transfer ends. The
    // next Send installs a new list before it performs anything.
    const std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(list, curl_slist_free_all);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_CAINFO, caFile_.c_str());
    curl_easy_setopt(c, CURLOPT_PROXY, proxy_.empty() ? "" : ("http://" + proxy_).c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Keeps curl from using signals for timeouts, which would be unsafe with the many client
    // threads of the race tests.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &result.setCookies);
    // Any method other than POST goes out as GET, and HTTPGET also undoes the POST mode left by an
    // earlier request. POSTFIELDS does not copy the body; that works because the caller's string
    // outlives the perform call.
    if (method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    const auto start = std::chrono::steady_clock::now();
    result.code = curl_easy_perform(c);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Stays 0 when no response arrived, for example after a refused connection.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    return result;
}

// Returns an empty string when no cookie has the name. If several do, under different paths or
// domains, the last one listed wins.
std::string SimClient::Cookie(const std::string& name) const {
    curl_slist* cookies = nullptr;
    curl_easy_getinfo(curl_.get(), CURLINFO_COOKIELIST, &cookies);
    const std::unique_ptr<curl_slist, void (*)(curl_slist*)> guard(cookies, curl_slist_free_all);
    std::string value;
    for (curl_slist* item = cookies; item != nullptr; item = item->next) {
        // Netscape format: domain, flag, path, secure, expiry, name, value (tab separated).
        const std::string line = item->data;
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos;
             start = tab + 1) {
            parts.push_back(line.substr(start, tab - start));
        }
        // The last field has no tab after it, so it is added after the loop: six tabs give seven
        // parts.
        parts.push_back(line.substr(start));
        if (parts.size() == 7 && parts[5] == name) value = parts[6];
    }
    return value;
}

// The end marker is searched for only after the start marker. From "a='x';" with "a='" and "';"
// comes "x". A missing marker gives an empty string, the same as nothing between the two.
std::string Between(const std::string& text, const std::string& start, const std::string& end) {
    const std::size_t s = text.find(start);
    if (s == std::string::npos) return "";
    const std::size_t e = text.find(end, s + start.size());
    if (e == std::string::npos) return "";
    return text.substr(s + start.size(), e - s - start.size());
}

// Empty fields are kept so that positions stay fixed: "a||b|" gives "a", "", "b", "". An empty
// entry gives one empty field, and a 39-field entry has 38 bars.
std::vector<std::string> SplitFields(const std::string& entry) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t bar; (bar = entry.find('|', start)) != std::string::npos; start = bar + 1) {
        fields.push_back(entry.substr(start, bar - start));
    }
    fields.push_back(entry.substr(start));
    return fields;
}

std::string UrlEncode(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // A plain char may be negative for UTF-8 bytes, which isalnum must not be given and which
        // would spoil the shift below. The name character 张 is E5 BC A0 and becomes %E5%BC%A0; a
        // comma becomes %2C and an underscore %5F.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

Scenario TestScenario() {
    // An overnight train beside G1: other classes, another platform, the next day's arrival.
    Train k101 = railgrab::testing::RouteTrain("K101", {{"硬卧", 40}, {"硬座", 120}});
    // Departing at 20:00 and travelling 14:30 gives 34:30, which is 10:30 on the next day.
    k101.depart = "20:00";
    k101.arrive = "10:30";
    k101.duration = "14:30";
    k101.location = "P3";
    Scenario s = railgrab::testing::RouteScenario(
        {railgrab::testing::RouteTrain("G1",
                                       {{"商务座", 25}, {"一等座", 8}, {"二等座", 0}, {"无座", 3}}),
         k101});
    // Tests reach these by position: accounts[0] is alice, accounts[1] is bob, and passengers[0]
    // is the first one listed. New entries belong at the end.
    s.accounts = {
        {"alice",
         "secret1",
         {MakePassenger("张三", MakeIdentityNumber("110105", "19850312", "231"), "1"),
          MakePassenger("李四", MakeIdentityNumber("440304", "20030915", "082"), "3")}},
        {"bob",
         "secret2",
         {MakePassenger("王五", MakeIdentityNumber("310104", "19900708", "045"), "1")}},
    };
    // Has to agree with kRightAnswer in sim_flow.h, or every Login fails at the captcha.
    s.captchaRightTiles = {2, 5};
    s.queueSeconds = 1;
    s.proxyCount = 2;
    return s;
}

std::string TravelDate() {
    // Worked out anew on each call from today's date in China. An OrderAttempt stores the result
    // so that its later steps name the same day.
    return AddDays(ChinaDate(std::chrono::system_clock::now()), 3);
}

}  // namespace railsim::test
