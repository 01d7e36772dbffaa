/*
 * Carries the engine's calls from worker threads over to the window thread. One mutex guards two
 * independent receivers with their sinks, and the copies of the control values that the reads
 * return. Log lines, counts and task states go to `receiver_` through Post, while purchase,
 * session and timed-start reports go to `window_`. Every sink is queued rather than called
 * directly, so it runs later from the receiver's event loop, without the mutex held.
 */
#include "ui/window_grab_host.h"

#include <QObject>
#include <utility>

namespace railgrab {

void WindowGrabHost::Attach(QObject* receiver, Sinks sinks) {
    const std::lock_guard lock(mutex_);
    receiver_ = receiver;
    sinks_ = std::move(sinks);
}

// Also resets the copied control values, so later reads give false and empty strings. The window's
// own receiver is left alone; DetachWindow clears that one.
void WindowGrabHost::Detach() {
    const std::lock_guard lock(mutex_);
    receiver_ = nullptr;
    sinks_ = {};
    proxyOn_ = false;
    proxyCountText_.clear();
    backTrainDate_.clear();
}

void WindowGrabHost::AttachWindow(QObject* receiver, WindowSinks sinks) {
    const std::lock_guard lock(mutex_);
    window_ = receiver;
    windowSinks_ = std::move(sinks);
}

void WindowGrabHost::DetachWindow() {
    const std::lock_guard lock(mutex_);
    window_ = nullptr;
    windowSinks_ = {};
}

void WindowGrabHost::SetProxyControls(bool on, std::string countText) {
    const std::lock_guard lock(mutex_);
    proxyOn_ = on;
    proxyCountText_ = std::move(countText);
}

void WindowGrabHost::SetBackTrainDate(std::string date) {
    const std::lock_guard lock(mutex_);
    backTrainDate_ = std::move(date);
}

bool WindowGrabHost::ProxyGrabbingOn() {
    const std::lock_guard lock(mutex_);
    return proxyOn_;
}

std::string WindowGrabHost::ProxyCountText() {
    const std::lock_guard lock(mutex_);
    return proxyCountText_;
}

// Returns a copy made while the lock is still held, so a later SetBackTrainDate cannot change it
// under the caller.
std::string WindowGrabHost::BackTrainDate() {
    const std::lock_guard lock(mutex_);
    return backTrainDate_;
}

void WindowGrabHost::Post(std::function<void()> work) {
    // Queueing under the lock keeps the receiver from being detached and destroyed in between;
    // Qt drops queued calls of a receiver that is destroyed later.
    const std::lock_guard lock(mutex_);
    if (receiver_ != nullptr) {
        QMetaObject::invokeMethod(receiver_, std::move(work), Qt::QueuedConnection);
    }
}

void WindowGrabHost::AppendLog(const std::string& line) {
    std::function<void(const std::string&)> sink;
    {
        const std::lock_guard lock(mutex_);
        sink = sinks_.appendLog;
    }
    // The lock is released before Post, which takes the same non-recursive mutex and would
    // deadlock otherwise. If Detach runs in between, Post finds no receiver and drops the line.
    // The text is captured by value because the call runs after this method has returned.
    if (sink) Post([sink, line] { sink(line); });
}

void WindowGrabHost::ShowAttemptCount(std::int64_t count) {
    std::function<void(std::int64_t)> sink;
    {
        const std::lock_guard lock(mutex_);
        sink = sinks_.showAttemptCount;
    }
    if (sink) Post([sink, count] { sink(count); });
}

void WindowGrabHost::EnableStartButton() {
    std::function<void()> sink;
    {
        const std::lock_guard lock(mutex_);
        sink = sinks_.enableStartButton;
    }
    if (sink) Post(sink);
}

void WindowGrabHost::ReportPurchase(const PurchaseReport& report) {
    // Queued under the lock, as in Post, so the window cannot go in between.
    const std::lock_guard lock(mutex_);
    // An unset sink counts as nobody listening; queueing an empty std::function would throw when
    // it is called.
    if (window_ == nullptr || !windowSinks_.reportPurchase) return;
    // The lambda owns copies of the sink and the report, so a DetachWindow that clears
    // `windowSinks_` does not affect a call already queued.
    QMetaObject::invokeMethod(
        window_, [sink = windowSinks_.reportPurchase, report] { sink(report); },
        Qt::QueuedConnection);
}

void WindowGrabHost::ReportSessionExpired() {
    const std::lock_guard lock(mutex_);
    if (window_ == nullptr || !windowSinks_.reportSessionExpired) return;
    QMetaObject::invokeMethod(window_, windowSinks_.reportSessionExpired, Qt::QueuedConnection);
}

// Follows ReportPurchase: check and queueing share one lock, and the opening time travels by
// value.
void WindowGrabHost::ReportTimedStartLaunched(std::chrono::system_clock::time_point opening) {
    const std::lock_guard lock(mutex_);
    if (window_ == nullptr || !windowSinks_.reportTimedStartLaunched) return;
    QMetaObject::invokeMethod(
        window_, [sink = windowSinks_.reportTimedStartLaunched, opening] { sink(opening); },
        Qt::QueuedConnection);
}

void WindowGrabHost::ShowTaskStatus(std::uint64_t key, const std::string& text) {
    std::function<void(std::uint64_t, const std::string&)> sink;
    {
        const std::lock_guard lock(mutex_);
        sink = sinks_.showTaskStatus;
    }
    if (sink) Post([sink, key, text] { sink(key, text); });
}

void WindowGrabHost::ShowProxyCounts(int working, int failed) {
    std::function<void(int, int)> sink;
    {
        const std::lock_guard lock(mutex_);
        sink = sinks_.showProxyCounts;
    }
    // Both counts travel in one queued call, so the sink gets them as a matching pair.
    if (sink) Post([sink, working, failed] { sink(working, failed); });
}

}  // namespace railgrab
