#pragma once
// The push receivers the simulated service serves beside the ticketing paths, one per kind a
// client can push with, each recording what it got:
//   POST /push/ntfy/<topic>            the text as the body, the title in the Title header
//   POST /push/serverchan/<key>.send   the form title=...&desp=...
//   POST /push/json/<name>             {"title":...,"body":...,"event":...}
// Their records are read through the control API (GET /pushes).

#include <httplib.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace railsim {

class PushInbox {
  public:
    // Whether `path` is one of the receivers' (under /push/).
    static bool Serves(const std::string& path);
    // Answers a request to a receiver's path as that kind of service would and records it;
    // returns the event log's outcome.
    std::string Take(const httplib::Request& req, httplib::Response& res);
    // Every push received, oldest first: kind, path, the raw title header, the decoded title,
    // the body text, the event (通用JSON only), the content type and the raw body.
    nlohmann::json Received() const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<nlohmann::json> received_;
};

// A header value with its RFC 2047 encoded words ("=?UTF-8?B?...?=") decoded; text outside
// such words, and words it cannot read, stay as they are.
std::string DecodeHeaderWords(const std::string& value);

}  // namespace railsim
