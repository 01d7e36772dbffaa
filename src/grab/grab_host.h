#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace railgrab {

// A task's order that has ended in the service's hands: bought, or possibly queued and to be
// looked at by the user. The train and date are those of the order, one of the trip's.
struct PurchaseReport {
    std::string trainCode;
    std::string trainDate;                    // "yyyy-MM-dd"
    std::vector<std::string> passengerNames;  // every passenger of the order, in the trip's order
    bool succeeded = false;  // false: the user has to check the order list (请手动查看)
};

// What the grab engine needs of the main window. Called from the launcher and worker
// threads: the window implements the reads as blocking calls on its own thread and the
// writes as queued calls, so no engine thread ever touches a widget. Tests implement it
// directly. Calls after the window is gone must be harmless (reads give empty answers).
class GrabHost {
  public:
    virtual ~GrabHost() = default;

    // Proxy check box (选择框1) and the count text (编辑框6).
    virtual bool ProxyGrabbingOn() = 0;
    virtual std::string ProxyCountText() = 0;

    // The hidden date picker 日期框2 as "yyyy-MM-dd" (back_train_date of the order request).
    virtual std::string BackTrainDate() = 0;

    // Writes: one whole log line (with its "\r\n"), the attempt label, the start button.
    virtual void AppendLog(const std::string& line) = 0;
    virtual void ShowAttemptCount(std::int64_t count) = 0;
    virtual void EnableStartButton() = 0;

    // Called once per order outcome, right after its log line: the user must not miss it.
    virtual void ReportPurchase(const PurchaseReport& report) = 0;
    // The service no longer knows the login: called once per login, after the log line.
    virtual void ReportSessionExpired() = 0;
    // A timed start has launched its workers for the sale opening at `opening`.
    virtual void ReportTimedStartLaunched(std::chrono::system_clock::time_point opening) {
        (void)opening;
    }
    // The 状态 cell (column 8) of the row with identity `key`; a row deleted meanwhile is no
    // longer there and the text is dropped. The engine limits how often a task's cell changes.
    virtual void ShowTaskStatus(std::uint64_t key, const std::string& text) = 0;
    // The proxy list entries that work and those dropped after failing; called when they change.
    virtual void ShowProxyCounts(int working, int failed) = 0;
};

}  // namespace railgrab
