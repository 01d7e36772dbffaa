#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "notify/notify_message.h"
#include "notify/notify_settings.h"
#include "transport/web_request.h"

namespace railgrab {

// When a delivery that failed is tried again, and how long the program's end waits for the
// last tries. Tests shorten them.
struct NotifyTimings {
    // After the first try: one more try after each of these, then the message is given up.
    std::vector<std::chrono::milliseconds> retryDelays{
        std::chrono::seconds(1), std::chrono::seconds(5), std::chrono::seconds(30),
        std::chrono::minutes(2)};
    std::chrono::milliseconds lastTryLimit{3000};
};

// One whole log line with its "\r\n"; called from delivery threads, so it must be thread-safe,
// with the outbox's lock held, so it must not call back into the outbox.
using NotifyLog = std::function<void(const std::string& line)>;

struct OutboxState;

// The messages on their way to the mailbox and the push receiver. Each message goes to each
// channel that is switched on, on a detached thread of its own, so no worker and no window
// thread ever waits for a mail server or a push receiver. A failed try is logged and repeated
// after each of the retry delays; after the last, the message is given up with a log line.
// Log lines never hold the password or the push URL.
class NotifyOutbox {
  public:
    // `config` holds the CA file and the time-outs of one try.
    NotifyOutbox(TransportConfig config, NotifyLog log, NotifyTimings timings = {});
    // Deliveries still under way stop at their next pause, without a further try or a line.
    ~NotifyOutbox();
    NotifyOutbox(const NotifyOutbox&) = delete;
    NotifyOutbox& operator=(const NotifyOutbox&) = delete;

    // Any thread: queues `message` on every channel `settings` switches on and returns at once.
    // After CloseWithin, a message is dropped with a log line.
    void Post(const NotifyMessage& message, const NotifySettings& settings);

    // The program is ending: every delivery waiting for its next try gets it now, within
    // lastTryLimit; returns once every delivery is done or that time is up. A delivery that has
    // not gone through by then is dropped with a log line. Waits for no more than that.
    void CloseWithin();

    // Deliveries that have neither gone through nor been given up or dropped.
    int Pending() const;

  private:
    std::shared_ptr<OutboxState> state_;  // shared with the delivery threads
};

}  // namespace railgrab
