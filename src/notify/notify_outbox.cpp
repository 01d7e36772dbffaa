/*
 * Delivers messages in the background, with retries, and winds them down when the program ends.
 * Post records a Delivery for each switched-on channel in `underWay` and starts a detached thread,
 * where Deliver alternates tries and pauses until Finish removes the record. One mutex guards the
 * flags and the map, and is released while a try is on the network. One condition variable serves
 * both the retry pauses and the close, so each waiter checks its own condition. The threads share
 * ownership of OutboxState, which therefore outlives the NotifyOutbox if they are still running.
 */
#include "notify/notify_outbox.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "notify/mail_sender.h"
#include "notify/push_sender.h"
#include "notify/secret_redaction.h"

namespace railgrab {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

enum class Channel { kMail, kPush };

struct Delivery {
    std::uint64_t id = 0;
    Channel channel = Channel::kMail;
    NotifyMessage message;
    // A copy taken at Post: later changes to the settings do not reach retries of this message.
    NotifySettings settings;
};

const char* ChannelName(Channel channel) {
    return channel == Channel::kMail ? kMailChannelName : kPushChannelName;
}

// Picks the largest unit that divides the delay evenly: 120000 gives "2分钟", 90000 gives "90秒" and
// 1500 gives "1500毫秒".
std::string DelayText(milliseconds delay) {
    const auto ms = delay.count();
    if (ms % 60000 == 0) return std::to_string(ms / 60000) + "分钟";
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + "秒";
    return std::to_string(ms) + "毫秒";
}

// "（邮件）" after a line's opening words: which channel the line is about.
std::string About(const Delivery& d) {
    return std::string("（") + ChannelName(d.channel) + "）";
}

std::string Quoted(const Delivery& d) {
    return "“" + d.message.title + "”";
}

// Every try's reason passes through WithoutSecrets here, before Deliver can put it in a log line.
DeliveryResult TryOnce(const Delivery& d, const TransportConfig& config) {
    const DeliveryResult result = d.channel == Channel::kMail
                                      ? SendMail(d.settings.mail, d.message, config)
                                      : SendPush(d.settings.push, d.message, config);
    return {result.delivered, WithoutSecrets(result.reason, d.settings)};
}

// A try that has to end by `deadline`: no time-out of it reaches past that moment.
TransportConfig LimitedTo(TransportConfig config, Clock::time_point deadline) {
    // At least 1 ms even when the deadline has passed: libcurl does not read a time-out of 0 as
    // "at once" but as its default or no limit.
    const auto left = std::max(milliseconds(1),
                               std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
    config.connectTimeout = std::min(config.connectTimeout, left);
    config.stallTimeout = std::min(config.stallTimeout, left);
    config.totalTimeout = std::min(config.totalTimeout, left);
    return config;
}

}  // namespace

// The constants are read without the lock; everything after `mutex` is touched only while holding
// it.
struct OutboxState {
    OutboxState(TransportConfig c, NotifyLog l, NotifyTimings t)
        : config(std::move(c)), log(std::move(l)), timings(std::move(t)) {}

    const TransportConfig config;
    const NotifyLog log;
    const NotifyTimings timings;

    mutable std::mutex mutex;
    std::condition_variable wake;  // closing, abandoned, or a delivery done
    bool closing = false;
    bool abandoned = false;
    // Meaningful only once `closing` is true; both are set under one lock.
    Clock::time_point closeDeadline{};
    std::uint64_t nextId = 1;
    // Deliveries under way, by id; one that the close has dropped is no longer here.
    std::map<std::uint64_t, std::string> underWay;
};

namespace {

// Lines are written under the lock and only for a delivery still under way: once the close has
// dropped it (and said so), its thread stays silent, and the close never returns ahead of a
// line that is being written.
void LogIfUnderWay(OutboxState& s, const Delivery& d, const std::string& line) {
    const std::lock_guard lock(s.mutex);
    if (s.underWay.contains(d.id)) s.log(line);
}

// Ends `d`'s delivery with `line`, unless the close has already dropped it.
void Finish(OutboxState& s, const Delivery& d, const std::string& line) {
    const std::lock_guard lock(s.mutex);
    if (!s.underWay.contains(d.id)) return;
    s.log(line);
    s.underWay.erase(d.id);
    // Lets CloseWithin check whether the map is now empty. Threads in a retry pause wake too, but
    // their condition sends them back to waiting.
    s.wake.notify_all();
}

void Deliver(const std::shared_ptr<OutboxState>& state, const Delivery& d) {
    OutboxState& s = *state;
    // `failures` counts the failed tries so far and is also the index of the next delay.
    for (std::size_t failures = 0;; ++failures) {
        TransportConfig config = s.config;
        bool lastTry = false;
        {
            // Reads the flags and the deadline together, then lets go of the lock, so that a slow
            // server holds up neither Post nor the other deliveries.
            const std::lock_guard lock(s.mutex);
            if (s.abandoned) return;
            if (s.closing) {
                lastTry = true;
                config = LimitedTo(config, s.closeDeadline);
            }
        }
        const DeliveryResult result = TryOnce(d, config);
        if (result.delivered) {
            Finish(s, d, "通知已发出" + About(d) + "：" + d.message.title + "\r\n");
            return;
        }
        // The close may have begun during the try. A failure then ends the delivery, even though
        // that try started with the full time-outs.
        bool closing = false;
        {
            const std::lock_guard lock(s.mutex);
            closing = s.closing;
        }
        if (lastTry || closing) {
            Finish(s, d,
                   "程序退出，通知未能发出" + About(d) + "：" + result.reason + "，已丢弃" +
                       Quoted(d) + "\r\n");
            return;
        }
        // With the four default delays, failures 0 to 3 each lead to a pause; the fifth failed try
        // arrives with `failures` at 4 and is logged as 4 retries.
        if (failures >= s.timings.retryDelays.size()) {
            Finish(s, d,
                   "通知发送失败" + About(d) + "：" + result.reason + "，已重试" +
                       std::to_string(failures) + "次，放弃发送" + Quoted(d) + "\r\n");
            return;
        }
        const milliseconds delay = s.timings.retryDelays[failures];
        LogIfUnderWay(s, d,
                      "通知发送失败" + About(d) + "：" + result.reason + "，" + DelayText(delay) +
                          "后重试\r\n");
        // The condition is checked under the lock before sleeping, so a close that came after the
        // check above is not missed.
        std::unique_lock lock(s.mutex);
        // The close cuts the pause short: the next try is then the last, at once.
        s.wake.wait_until(lock, Clock::now() + delay, [&s] { return s.closing || s.abandoned; });
    }
}

}  // namespace

NotifyOutbox::NotifyOutbox(TransportConfig config, NotifyLog log, NotifyTimings timings)
    : state_(std::make_shared<OutboxState>(std::move(config), std::move(log), std::move(timings))) {
}

// Joins nothing: a thread in a pause wakes and leaves at the check on top of Deliver's loop, while
// one inside a try first has to come back from it.
NotifyOutbox::~NotifyOutbox() {
    const std::lock_guard lock(state_->mutex);
    state_->abandoned = true;
    state_->wake.notify_all();
}

// Deliveries are recorded under the lock before their threads start, so Finish finds the id
// however quickly a try ends. The threads start after the lock is released, because Finish in the
// catch block takes the same non-recursive mutex.
void NotifyOutbox::Post(const NotifyMessage& message, const NotifySettings& settings) {
    std::vector<Delivery> deliveries;
    bool closing = false;
    {
        const std::lock_guard lock(state_->mutex);
        closing = state_->closing;
        for (const Channel channel : {Channel::kMail, Channel::kPush}) {
            const bool on = channel == Channel::kMail ? settings.mail.on : settings.push.on;
            if (!on) continue;
            deliveries.push_back({state_->nextId++, channel, message, settings});
            if (!closing) state_->underWay.emplace(deliveries.back().id, message.title);
        }
    }
    for (const Delivery& d : deliveries) {
        if (closing) {
            state_->log("程序正在退出，通知未发出" + About(d) + "，已丢弃" + Quoted(d) + "\r\n");
            continue;
        }
        try {
            // The thread gets its own copies of the state pointer and the delivery, so it needs
            // neither the outbox nor Post's arguments to stay alive.
            std::thread([state = state_, d] { Deliver(state, d); }).detach();
        } catch (const std::system_error&) {
            // No thread will ever end this delivery, so its record is removed here; otherwise
            // Pending would keep counting it and CloseWithin would wait for it.
            Finish(*state_, d, "无法启动通知线程" + About(d) + "，已丢弃" + Quoted(d) + "\r\n");
        }
    }
}

void NotifyOutbox::CloseWithin() {
    std::unique_lock lock(state_->mutex);
    state_->closing = true;
    state_->closeDeadline = Clock::now() + state_->timings.lastTryLimit;
    state_->wake.notify_all();
    // Returns early once the map is empty; the wait releases the lock, which the delivery threads
    // need in order to finish.
    state_->wake.wait_until(lock, state_->closeDeadline,
                            [this] { return state_->underWay.empty(); });
    for (const auto& [id, title] : state_->underWay) {
        state_->log("程序退出，通知未能及时发出，已丢弃“" + title + "”\r\n");
    }
    // A thread still inside a try later finds its id gone and logs nothing.
    state_->underWay.clear();
}

int NotifyOutbox::Pending() const {
    const std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->underWay.size());
}

}  // namespace railgrab
