/*
 * Answers the simulated service's HTTPS requests and logs each one. Serve copies the request into
 * an event, lets Answer fill in the response and the outcome, then stamps and stores the event.
 * Answer passes a request through fixed stages: user agent, injected fault, push inbox, query
 * limit, and last the ticket office, whose reply becomes the response. Some fault kinds end the
 * request at their stage; others let it go on and spoil the finished reply. Requests run on
 * several worker threads, so what belongs to one request lives in locals and not in members.
 */
#include "service_server.h"

#include <openssl/ssl.h>
#include <sys/socket.h>

#include "answers.h"
#include "china_time.h"
#include "tokens.h"

namespace railsim {
namespace {

const char* const kQueryPath = "/otn/leftTicket/queryZ";
constexpr std::size_t kRequestsPerConnection = 100;

// The form and query values: "a=1&b=2", percent-decoded, '+' a space; the first of a name wins.
void ParseForm(const std::string& text, std::map<std::string, std::string>& params) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        // Decoded only after the split, so an encoded separator stays part of its value: "a=1%262"
        // gives a the value "1&2".
        const std::string name = PercentDecode(pair.substr(0, eq), true);
        const std::string value =
            eq == std::string::npos ? "" : PercentDecode(pair.substr(eq + 1), true);
        if (!name.empty()) params.emplace(name, value);
        start = end + 1;
    }
}

std::string CookieValue(const httplib::Request& req, const std::string& name) {
    const std::string cookies = req.get_header_value("Cookie");
    std::size_t pos = 0;
    while (pos < cookies.size()) {
        std::size_t end = cookies.find(';', pos);
        if (end == std::string::npos) end = cookies.size();
        std::string item = cookies.substr(pos, end - pos);
        while (!item.empty() && item.front() == ' ') item.erase(item.begin());
        // Compares from the start of the item and includes the '=', so a cookie whose name merely
        // ends or begins with `name` does not match. The value is returned as sent, without
        // decoding.
        if (item.compare(0, name.size() + 1, name + "=") == 0) return item.substr(name.size() + 1);
        pos = end + 1;
    }
    return "";
}

// Drops the connection without an answer: the peer sees a reset, as from a failing balancer.
void ResetConnection(const httplib::Request& req) {
    if (req.ssl == nullptr) return;
    const int fd = SSL_get_fd(req.ssl);
    if (fd < 0) return;
    // Lingering switched on with a time of 0 makes the later close send a reset and drop unsent
    // data, instead of ending the connection in the normal way. The descriptor is only shut down
    // here, because the server still owns it and closes it itself.
    const linger abort{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    shutdown(fd, SHUT_RDWR);
}

// Closes the connection once the answer is out, without having announced it ("Connection:
// close"): the client learns of it only from the closed socket, as when a front end restarts.
void CloseAfterAnswer(const httplib::Request& req) {
    if (req.ssl == nullptr) return;
    const int fd = SSL_get_fd(req.ssl);
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

std::string ErrorPage() {
    return "<html><head><title>Error 500</title></head><body><h1>500 Internal Server "
           "Error</h1><p>java.lang.NullPointerException</p></body></html>";
}

}  // namespace

ServiceServer::ServiceServer(TicketOffice& office, EventLog& events, FaultTable& faults,
                             RateLimiter& limiter, PushInbox& pushes, const std::string& certFile,
                             const std::string& keyFile, int port, int threads, bool recordAnswers)
    : office_(office),
      events_(events),
      faults_(faults),
      limiter_(limiter),
      pushes_(pushes),
      recordAnswers_(recordAnswers) {
    auto server = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    UseThreadPool(*server, static_cast<std::size_t>(threads));
    // Captures `this`, so the object has to stay where it is for as long as the listener serves.
    const auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        Serve(req, res);
    };
    // One handler takes every path; paths are told apart in Answer and in the office.
    server->Get(".*", serve);
    server->Post(".*", serve);
    // A client may keep its connection for its next requests, as with the service's own front
    // end; the control and provider servers close theirs after each request.
    listener_ =
        std::make_unique<HttpListener>(std::move(server), port, "service", kRequestsPerConnection);
}

void ServiceServer::Serve(const httplib::Request& req, httplib::Response& res) {
    Event event;
    event.timeUs = MonotonicMicros();
    event.method = req.method;
    event.path = req.path;
    const std::size_t mark = req.target.find('?');
    // Cut from the raw target, so the log keeps the query exactly as sent, with its encoding and
    // its order.
    event.query = mark == std::string::npos ? "" : req.target.substr(mark + 1);
    event.body = req.body;
    // httplib keeps headers in a sorted multimap: their order on the wire is lost.
    for (const auto& [name, value] : req.headers) {
        // The library adds these four itself; the client did not send them.
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
            name != "LOCAL_PORT") {
            event.headers.emplace_back(name, value);
        }
    }
    event.source = req.remote_addr;
    event.session = CookieValue(req, "JSESSIONID");
    // The last two arguments refer into the event that Answer is also given to change, so Answer
    // must leave event.query and event.body alone.
    Answer(req, res, event, event.query, event.body);
    // Stamped as the answer is ready, as a web server does, on the service's own clock.
    res.set_header("Date", HttpDate(office_.ServiceNow()));
    // Taken after Answer returns, so a fault's pause counts in the time but sending the body does
    // not.
    event.answeredUs = MonotonicMicros();
    // Stays empty for the truncate and close faults, whose body goes out through a content
    // provider and not through res.body.
    if (recordAnswers_) event.answer = res.body;
    events_.Add(std::move(event));
}

void ServiceServer::Answer(const httplib::Request& req, httplib::Response& res, Event& event,
                           const std::string& query, const std::string& body) {
    if (!req.has_header("User-Agent")) {
        res.status = 302;
        res.set_header("Location",
                       "https://" + req.get_header_value("Host") + "/mormhweb/logFiles/error.html");
        event.outcome = "redirected: no user agent";
        return;
    }
    // Asked for before the query limit, so a query that a fault answers at this stage is not
    // counted by the limiter. A request without a user agent has already left and takes no fault.
    const std::optional<Fault> fault = faults_.Take(req.path, req.remote_addr);
    if (fault) {
        const auto stopFault = [&](const std::string& outcome) {
            event.outcome = "fault " + outcome;
        };
        if (fault->kind == "latency") {
            // Only delays: the request then goes on as usual, and the outcome gets its fault label
            // at the very end. A push or a limited query returns before that and keeps its own
            // outcome.
            faults_.Pause(std::chrono::milliseconds(fault->milliseconds));
        } else if (fault->kind == "stall") {
            faults_.Pause(std::chrono::milliseconds(fault->milliseconds));
            ResetConnection(req);
            return stopFault("stall");
        } else if (fault->kind == "reset") {
            ResetConnection(req);
            return stopFault("reset");
        } else if (fault->kind == "http500") {
            res.status = 500;
            res.set_content(ErrorPage(), kHtmlType);
            return stopFault("http500");
        } else if (fault->kind == "message") {
            res.set_content(Refusal({fault->message}), kJsonType);
            return stopFault("message");
        } else if (fault->kind == "busy") {
            res.set_content(BusyAnswer(), kJsonType);
            return stopFault("busy");
        } else if (fault->kind == "empty") {
            res.set_content("", kJsonType);
            return stopFault("empty");
        } else if (fault->kind == "loginPage") {
            // The service sends a request whose session it no longer knows to its login page.
            res.status = 302;
            res.set_header("Location",
                           "https://" + req.get_header_value("Host") + "/otn/login/init");
            return stopFault("loginPage");
        } else if (fault->kind == "ban") {
            // The fault's own time wins when positive; otherwise the configured ban applies, but
            // at least one second, so banSeconds 0 gives 1000 ms. Later requests feel the ban only
            // on the query path, the one place where Allow is asked.
            const int ms = fault->milliseconds > 0
                               ? fault->milliseconds
                               : 1000 * std::max(1, office_.Limits().banSeconds);
            limiter_.Ban(req.remote_addr,
                         RateLimiter::Clock::now() + std::chrono::milliseconds(ms));
            res.set_content(BusyAnswer(), kJsonType);
            return stopFault("ban");
        }
    }
    if (PushInbox::Serves(req.path)) {
        event.outcome = pushes_.Take(req, res);
        return;
    }
    if (req.path == kQueryPath) {
        // Fetched anew for each query, so the limits are those the office has at that moment.
        const QueryLimits limits = office_.Limits();
        if (!limiter_.Allow(req.remote_addr, limits.perSecond, limits.banSeconds,
                            RateLimiter::Clock::now())) {
            res.set_content(limits.emptyAnswer ? "" : BusyAnswer(), kJsonType);
            event.outcome = limits.emptyAnswer ? "limited: empty" : "limited: busy";
            return;
        }
    }

    ServiceCall call;
    call.method = req.method;
    call.path = req.path;
    // The query goes first because ParseForm keeps the first value of a name: a=1 in the address
    // and a=2 in the form give 1.
    ParseForm(query, call.params);
    if (req.method == "POST") ParseForm(body, call.params);
    call.sessionId = event.session;
    call.source = req.remote_addr;
    ServiceReply reply = office_.Handle(call);
    // Drawn after Handle has returned, so that the slow drawing does not hold up other calls to
    // the office.
    if (reply.captchaToDraw) reply.body = DrawCaptcha(*reply.captchaToDraw);

    res.status = reply.status;
    // The library adds a header line on each call and does not replace the earlier one, so several
    // cookies all go out.
    for (const std::string& cookie : reply.setCookies) res.set_header("Set-Cookie", cookie);
    // The service names the whole address, as a browser's address bar would show it.
    if (!reply.location.empty()) {
        res.set_header("Location", "https://" + req.get_header_value("Host") + reply.location);
    }
    event.outcome = reply.outcome;
    // A request that came without a cookie is logged under the session the office ran it in.
    if (event.session.empty()) event.session = reply.session;

    // From here on the office has already acted on the call: the client gets a damaged answer or a
    // closed connection, but whatever the call changed stays changed.
    if (fault && fault->kind == "truncate") {
        // The length announced is the whole answer's, but only half of it is sent.
        const auto whole = std::make_shared<std::string>(std::move(reply.body));
        // The provider runs after Answer has returned and `reply` is gone, so the body is kept
        // alive by the shared pointer. Returning false tells the library to give up on the rest
        // and end the connection.
        res.set_content_provider(whole->size(), reply.contentType,
                                 [whole](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     sink.write(whole->data(), whole->size() / 2);
                                     return false;
                                 });
        event.outcome = "fault truncate (" + event.outcome + ")";
        return;
    }
    if (fault && fault->kind == "close") {
        // The whole answer goes out, then the connection closes behind it.
        const auto whole = std::make_shared<std::string>(std::move(reply.body));
        // `req` can be captured by reference because the library sends the answer while the
        // request still exists. The shutdown has to follow the write, or the body would be cut
        // off.
        res.set_content_provider(whole->size(), reply.contentType,
                                 [whole, &req](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     sink.write(whole->data(), whole->size());
                                     CloseAfterAnswer(req);
                                     return true;
                                 });
        event.outcome = "fault close (" + event.outcome + ")";
        return;
    }
    if (fault && fault->kind == "malformed") {
        // Unlike truncate, the announced length fits what is sent: a body of 100 bytes goes out as
        // 50 plus 6. The transfer succeeds and only parsing fails, on a comment left open and a
        // byte that is never valid in UTF-8.
        reply.body = reply.body.substr(0, reply.body.size() / 2) + "<!--\x01\xff";
        event.outcome = "fault malformed (" + event.outcome + ")";
    } else if (fault && fault->kind == "latency") {
        event.outcome = "fault latency (" + event.outcome + ")";
    }
    res.set_content(reply.body, reply.contentType);
}

}  // namespace railsim
