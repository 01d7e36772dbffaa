#pragma once
// One request to the simulated service and its answer, free of the HTTP library, so the
// service's rules can be read (and changed) without the transport around them.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "captcha.h"

namespace railsim {

struct ServiceCall {
    std::string method;                         // "GET" / "POST"
    std::string path;                           // "/otn/login/init"
    std::map<std::string, std::string> params;  // query and form values, decoded; first wins
    std::string sessionId;                      // the JSESSIONID cookie, "" without one
    std::string source;                         // remote address
};

struct ServiceReply {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::string> setCookies;  // whole Set-Cookie values
    std::string location;  // a redirect's path; the answer names it under the request's host
    std::string outcome;   // what happened, for the event log
    std::string session;   // the session the call ran in
    std::optional<CaptchaChallenge> captchaToDraw;  // drawn outside the state lock
};

// The value of one parameter, "" when the call lacks it.
inline std::string Param(const ServiceCall& call, const std::string& name) {
    const auto it = call.params.find(name);
    return it == call.params.end() ? "" : it->second;
}

}  // namespace railsim
