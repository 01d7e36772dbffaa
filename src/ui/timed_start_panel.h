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
    struct Plan {
        std::chrono::system_clock::time_point opening;
        ClockOffset clock;
    };

    // `client` measures the clock (on a pool thread) and outlives the window.
    TimedStartPanel(ServiceClient& client, QWidget* box);

    bool TimedStartOn() const;
    // The next opening at the set time of day, once the clock has been measured.
    std::optional<Plan> NextPlan() const;
    // A timed start was launched for `opening`: the countdown runs to it until Disarm.
    void Arm(std::chrono::system_clock::time_point opening);
    void Disarm();

  private:
    void OnTimedStartToggled(bool on);
    void OnCountdownTick();
    void ShowOffset();

    ServiceClient& client_;
    std::optional<ClockOffset> clock_;
    std::optional<std::chrono::system_clock::time_point> armed_;
    bool measuring_ = false;
    QCheckBox* timedCheck_ = nullptr;   // 定时开抢框
    QTimeEdit* openingTime_ = nullptr;  // 开抢时间框, China time as the service keeps it
    QLabel* offsetLabel_ = nullptr;     // 时钟偏差标签
    QLabel* countdownLabel_ = nullptr;  // 倒计时标签
    QTimer* countdownTimer_ = nullptr;  // 倒计时钟
};

}  // namespace railgrab
