#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "grab/grab_host.h"

class QObject;

namespace railgrab {

// The grab engine's view of the main window. Reads come from a copy of the proxy controls that
// the grab page refreshes whenever they change, so a worker never waits
// for the window thread (and cannot deadlock with it). Writes are posted to the grab page.
// The host outlives the window: after Detach, reads are empty and writes are dropped.
class WindowGrabHost : public GrabHost {
  public:
    // What the window thread does with the posted writes.
    struct Sinks {
        std::function<void(const std::string&)> appendLog;
        std::function<void(std::int64_t)> showAttemptCount;
        std::function<void()> enableStartButton;
        std::function<void(std::uint64_t, const std::string&)> showTaskStatus;
        std::function<void(int, int)> showProxyCounts;
    };

    // What the main window does with the order outcomes and a lapsed login.
    struct WindowSinks {
        std::function<void(const PurchaseReport&)> reportPurchase;
        std::function<void()> reportSessionExpired;
        std::function<void(std::chrono::system_clock::time_point)> reportTimedStartLaunched;
    };

    // Window thread: writes run on `receiver`'s thread from now on. Detach before the receiver
    // is destroyed; a write queued before that is dropped with the receiver.
    void Attach(QObject* receiver, Sinks sinks);
    void Detach();
    // The same for the reports, which go to the main window rather than the grab page.
    void AttachWindow(QObject* receiver, WindowSinks sinks);
    void DetachWindow();

    // Window thread: the current state of the controls the engine reads (the tasks go to the
    // engine with the start click).
    void SetProxyControls(bool on, std::string countText);
    void SetBackTrainDate(std::string date);

    bool ProxyGrabbingOn() override;
    std::string ProxyCountText() override;
    std::string BackTrainDate() override;
    void AppendLog(const std::string& line) override;
    void ShowAttemptCount(std::int64_t count) override;
    void EnableStartButton() override;
    void ReportPurchase(const PurchaseReport& report) override;
    void ReportSessionExpired() override;
    void ReportTimedStartLaunched(std::chrono::system_clock::time_point opening) override;
    void ShowTaskStatus(std::uint64_t key, const std::string& text) override;
    void ShowProxyCounts(int working, int failed) override;

  private:
    void Post(std::function<void()> work);

    std::mutex mutex_;
    QObject* receiver_ = nullptr;
    Sinks sinks_;
    bool proxyOn_ = false;
    std::string proxyCountText_;
    std::string backTrainDate_;
    QObject* window_ = nullptr;
    WindowSinks windowSinks_;
};

}  // namespace railgrab
