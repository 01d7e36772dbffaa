#pragma once

#include <QWidget>
#include <chrono>
#include <optional>

#include "service/service_clock.h"

class QCheckBox;
class QLabel;
class QTimeEdit;
class QTimer;

namespace railgrab {

class ServiceClient;

// 定时开抢 in the grab page's box of that title (分组框5): the check box and the opening's time
// of day on the service's clock, the clock offset measured when the box is ticked, and a
// countdown to the opening. It only shows and takes settings; the measurement and the aim are
// the core's.
class TimedStartPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimedStartPanel)

  public:
    // A start aimed at an opening: the moment on the service's clock and how that clock reads.
    // `justPassed` is the opening at the set time that passed less than kJustPassedOpening
    // ago, if there is one: the user may have meant that one rather than the next.
    struct Plan {
        std::chrono::system_clock::time_point opening;
        ClockOffset clock;
        std::optional<std::chrono::system_clock::time_point> justPassed;
    };

    // `client` measures the clock (on a pool thread) and outlives the window.
    TimedStartPanel(ServiceClient& client, QWidget* box);

    bool TimedStartOn() const;
    // The next opening at the set time of day, once the clock has been measured.
    std::optional<Plan> NextPlan() const;
    // A timed start was launched for `opening`: the countdown runs to it and then shows 已开抢
    // until Disarm, which leaves the settings free again.
    void Arm(std::chrono::system_clock::time_point opening);
    void Disarm();
    // The engine gave the start button back (a hard-seat ticket ended the grab, or a stop
    // cancelled the start): the settings are free again, and an opening that has come still
    // shows as 已开抢 until the next start or a stop.
    void EndRun();
    // Brings the countdown to this moment: the engine's lines reach the window in the same
    // queue as the ticks, and one may come first.
    void ShowCountdown();
    // The armed start's workers have ordered: its opening has come, whatever the clocks say.
    void NoteOrderOutcome();

  private:
    void OnTimedStartToggled(bool on);
    void OnCountdownTick();
    void ShowOffset();
    // The countdown's next tick at the next whole second of the service's clock, when the
    // label changes.
    void ScheduleTick();

    ServiceClient& client_;
    std::optional<ClockOffset> clock_;
    std::optional<std::chrono::system_clock::time_point> armed_;
    bool opened_ = false;  // the armed opening has come; cleared by Disarm
    bool measuring_ = false;
    QCheckBox* timedCheck_ = nullptr;   // 定时开抢框
    QTimeEdit* openingTime_ = nullptr;  // 开抢时间框, China time as the service keeps it
    QLabel* offsetLabel_ = nullptr;     // 时钟偏差标签
    QLabel* countdownLabel_ = nullptr;  // 倒计时标签
    QTimer* countdownTimer_ = nullptr;  // 倒计时钟, single shot at each second
};

}  // namespace railgrab
