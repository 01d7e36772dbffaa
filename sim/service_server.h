#pragma once
// The HTTPS face of the ticket office: turns requests into ServiceCalls, applies the
// per-address limit and injected faults, writes cookies and answers, and logs every request.
// The push receivers answer on the same port, under /push/.

#include <memory>
#include <string>

#include "event_log.h"
#include "fault_table.h"
#include "http_listener.h"
#include "push_inbox.h"
#include "rate_limiter.h"
#include "ticket_office.h"

namespace railsim {

class ServiceServer {
  public:
    ServiceServer(TicketOffice& office, EventLog& events, FaultTable& faults, RateLimiter& limiter,
                  PushInbox& pushes, const std::string& certFile, const std::string& keyFile,
                  int port, int threads, bool recordAnswers);
    int Port() const { return listener_->Port(); }

  private:
    void Serve(const httplib::Request& req, httplib::Response& res);
    void Answer(const httplib::Request& req, httplib::Response& res, Event& event,
                const std::string& query, const std::string& body);

    TicketOffice& office_;
    EventLog& events_;
    FaultTable& faults_;
    RateLimiter& limiter_;
    PushInbox& pushes_;
    const bool recordAnswers_;
    std::unique_ptr<HttpListener> listener_;
};

}  // namespace railsim
