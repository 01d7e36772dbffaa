#pragma once

#include <string>

#include "service/service_client.h"

namespace railgrab {

// One request of the service: the path (with its query for a GET) is appended to the
// service's base address.
struct ServiceRequest {
    std::string path;
    std::string method;  // "POST", or empty for a GET
    std::string body;
    std::string headers;
    std::string proxy;  // "host:port", or empty for a direct request
};

// Sends the request with `cookies` (read for the request and merged afterwards, each under
// the cookie text's own lock) and returns the answer as it arrived, or why none did.
WebAnswer SendServiceRequest(const ServiceSettings& settings, SharedCookies& cookies,
                             const ServiceRequest& request);

// The same, with the answer's body decoded into an internal text.
WebAnswer ExchangeText(const ServiceSettings& settings, SharedCookies& cookies,
                       const ServiceRequest& request);

// True when the answer came from the service's login page (/otn/login/init) after redirects:
// the service's other way of saying that it no longer knows the session, which the steps that
// read "not logged in" report as kNotLoggedIn.
bool LandedOnLoginPage(const WebAnswer& answer);

// A POST with the XMLHttpRequest headers, the form of most of the service's steps.
WebAnswer PostForm(const ServiceSettings& settings, SharedCookies& cookies, const std::string& path,
                   const std::string& body, const std::string& proxy = {});

}  // namespace railgrab
