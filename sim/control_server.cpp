/*
 * Serves a JSON interface over HTTP for inspecting and steering a running Simulator. Each route
 * calls the simulator and answers through Reply. POST bodies pass through WithJson, which parses
 * them and turns exceptions into a 400; the other routes leave that to the exception handler set
 * at the end. The handlers hold the simulator by reference, so it must outlive the returned
 * listener. Routes are registered before the server is moved into that listener.
 */
#include "control_server.h"

#include <algorithm>
#include <stdexcept>

#include "china_time.h"
#include "fault_table.h"
#include "seat_classes.h"

namespace railsim {
namespace {

using nlohmann::json;

void Reply(httplib::Response& res, const json& body, int status = 200) {
    res.status = status;
    // Recorded requests can carry bytes that are not UTF-8; the replace handler substitutes them,
    // where the default would throw while answering.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace),
                    "application/json;charset=UTF-8");
}

// Runs a handler with the request body parsed; a bad body or value answers 400 with the reason.
template <typename Fn>
auto WithJson(Fn fn) {
    // Captures `fn` by copy, because the returned handler lives on after WithJson has returned.
    return [fn](const httplib::Request& req, httplib::Response& res) {
        try {
            // An empty body counts as {}, so a route with only optional fields accepts it, while a
            // required field read with at() throws and ends as a 400.
            const json body = req.body.empty() ? json::object() : json::parse(req.body);
            fn(body, res);
        } catch (const std::exception& e) {
            Reply(res, {{"error", e.what()}}, 400);
        }
    };
}

// Seats set on a train the scenario lacks, or a class the train lacks, would be kept and never
// shown: the caller learns at once instead of waiting for tickets that cannot come.
void CheckSeatTarget(const Scenario& scenario, const std::string& train, const std::string& date,
                     const std::string& seatClass) {
    // Tests go from the general to the particular: a class must be known at all before the train
    // is searched for it, so the message names the actual cause.
    if (FindSeatClass(seatClass) == nullptr) {
        throw std::invalid_argument("unknown seat class " + seatClass);
    }
    const auto it = std::find_if(scenario.trains.begin(), scenario.trains.end(),
                                 [&train](const Train& t) { return t.code == train; });
    if (it == scenario.trains.end()) throw std::invalid_argument("no train " + train);
    if (it->seats.count(seatClass) == 0) {
        throw std::invalid_argument(train + " has no " + seatClass);
    }
    // Adding 0 days serves as a date check, since AddDays returns "" for a date it cannot parse.
    if (AddDays(date, 0).empty()) throw std::invalid_argument("not a yyyy-MM-dd date: " + date);
}

}  // namespace

json EventToJson(const Event& e) {
    json headers = json::array();
    // Each header becomes a [name, value] array. An object keyed by name would lose repeated
    // headers and their order.
    for (const auto& [name, value] : e.headers) headers.push_back({name, value});
    return {{"timeUs", e.timeUs},  {"answeredUs", e.answeredUs}, {"method", e.method},
            {"path", e.path},      {"query", e.query},           {"body", e.body},
            {"headers", headers},  {"source", e.source},         {"session", e.session},
            {"outcome", e.outcome}};
}

std::unique_ptr<HttpListener> StartControl(Simulator& sim, int port) {
    auto server = std::make_unique<httplib::Server>();
    server->Get("/state", [&sim](const httplib::Request&, httplib::Response& res) {
        Reply(res, {{"service", sim.ServiceBase()},
                    {"provider", sim.ProviderBase()},
                    {"control", sim.ControlBase()},
                    {"caFile", sim.CaFile()},
                    {"proxies", sim.ProxyAddresses()}});
    });
    server->Get("/scenario", [&sim](const httplib::Request&, httplib::Response& res) {
        Reply(res, sim.CurrentScenario().ToJson());
    });
    server->Post("/scenario", WithJson([&sim](const json& body, httplib::Response& res) {
                     // With "demo": true the built-in scenario is loaded and the rest of the body
                     // is ignored; otherwise the whole body is the scenario. It is built before
                     // LoadScenario is called, so a body that FromJson rejects leaves the current
                     // one in place.
                     sim.LoadScenario(body.value("demo", false) ? Scenario::Demo()
                                                                : Scenario::FromJson(body));
                     Reply(res, {{"ok", true}});
                 }));
    server->Post("/seats", WithJson([&sim](const json& body, httplib::Response& res) {
                     const std::string train = body.at("train").get<std::string>();
                     const std::string date = body.at("date").get<std::string>();
                     const std::string seatClass = body.at("class").get<std::string>();
                     // Runs before SetSeats, so a refused request changes no seats.
                     CheckSeatTarget(sim.CurrentScenario(), train, date, seatClass);
                     // "count" is required and "delayMs" defaults to 0: a body with "count": 5 and
                     // "delayMs": 2000 passes 5 and a delay of two seconds.
                     sim.SetSeats(train, date, seatClass, body.at("count").get<int>(),
                                  std::chrono::milliseconds(body.value("delayMs", 0)));
                     Reply(res, {{"ok", true}});
                 }));
    server->Get("/seats", [&sim](const httplib::Request& req, httplib::Response& res) {
        // A missing parameter arrives as an empty string, and CheckSeatTarget is not applied here,
        // so a mistyped train gets no error from this handler.
        Reply(res, {{"count", sim.Seats(req.get_param_value("train"), req.get_param_value("date"),
                                        req.get_param_value("class"))}});
    });
    server->Post("/fault", WithJson([&sim](const json& body, httplib::Response& res) {
                     Fault fault;
                     // Only "kind" is required. It is checked before InjectFault, so an unknown
                     // kind answers 400 and injects nothing.
                     fault.kind = body.at("kind").get<std::string>();
                     if (!IsFaultKind(fault.kind))
                         throw std::invalid_argument("unknown fault kind " + fault.kind);
                     fault.milliseconds = body.value("milliseconds", 0);
                     fault.message = body.value("message", "");
                     fault.count = body.value("count", -1);
                     fault.source = body.value("source", "");
                     // Without a "path" the fault is registered under "*".
                     sim.InjectFault(body.value("path", "*"), fault);
                     Reply(res, {{"ok", true}});
                 }));
    server->Delete("/faults", [&sim](const httplib::Request&, httplib::Response& res) {
        sim.ClearFaults();
        Reply(res, {{"ok", true}});
    });
    server->Get("/events", [&sim](const httplib::Request& req, httplib::Response& res) {
        const std::string since = req.get_param_value("since");
        json list = json::array();
        // A missing "since" means 0. Text that does not start with a number makes stoll throw,
        // which the exception handler below answers with 400.
        for (const Event& e : sim.EventsSince(since.empty() ? 0 : std::stoll(since))) {
            list.push_back(EventToJson(e));
        }
        Reply(res, {{"events", list}});
    });
    server->Delete("/events", [&sim](const httplib::Request&, httplib::Response& res) {
        sim.ClearEvents();
        Reply(res, {{"ok", true}});
    });
    server->Post(
        "/sessions/end", WithJson([&sim](const json& body, httplib::Response& res) {
            // "account" is required; the result of EndSessions goes back under "ended".
            Reply(res, {{"ended", sim.EndSessions(body.at("account").get<std::string>())}});
        }));
    server->Get("/pushes", [&sim](const httplib::Request&, httplib::Response& res) {
        Reply(res, {{"pushes", sim.Pushes()}});
    });
    server->Delete("/pushes", [&sim](const httplib::Request&, httplib::Response& res) {
        sim.ClearPushes();
        Reply(res, {{"ok", true}});
    });
    server->Get("/orders", [&sim](const httplib::Request&, httplib::Response& res) {
        Reply(res, {{"orders", sim.Orders()}});
    });
    // Gives GET and DELETE routes the same 400 with a reason that WithJson gives the POST routes.
    // Without it httplib would answer such an exception with 500.
    server->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                Reply(res, {{"error", e.what()}}, 400);
            }
        });
    // The move leaves `server` empty, so further routes or handlers have to be added above this
    // line.
    return std::make_unique<HttpListener>(std::move(server), port, "control");
}

}  // namespace railsim
