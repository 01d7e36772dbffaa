#include "ui/timed_start_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimeEdit>
#include <QTimer>
#include <cstdio>
#include <string>

#include "grab/timed_start.h"
#include "service/service_client.h"
#include "ui/run_then_on_page.h"
#include "ui/widget_placing.h"

namespace railgrab {

namespace {

using namespace std::chrono;

// "+3.217 秒（±19 毫秒）": the sign tells whether the service's clock is ahead of this one.
std::string OffsetText(const ClockOffset& clock) {
    char text[64];
    std::snprintf(text, sizeof text, "%+.3f 秒（±%lld 毫秒）",
                  static_cast<double>(clock.offset.count()) / 1000.0,
                  static_cast<long long>(clock.uncertainty.count()));
    return text;
}

// "01:02:03", whole seconds rounded up so that 00:00:00 shows only at the opening itself.
QString CountdownText(milliseconds left) {
    const auto secondsLeft = ceil<seconds>(left).count();
    return QString::asprintf("%02lld:%02lld:%02lld", static_cast<long long>(secondsLeft / 3600),
                             static_cast<long long>(secondsLeft / 60 % 60),
                             static_cast<long long>(secondsLeft % 60));
}

}  // namespace

TimedStartPanel::TimedStartPanel(ServiceClient& client, QWidget* box)
    : QWidget(box), client_(client) {
    setObjectName(QStringLiteral("TimedStartPanel"));
    setGeometry(0, 14, box->width(), 110);
    timedCheck_ = Place<QCheckBox>(this, "定时开抢框", 12, 10, 90, 24);
    timedCheck_->setText(QString::fromUtf8("定时开抢"));
    WidenToText(timedCheck_);
    openingTime_ = Place<QTimeEdit>(this, "开抢时间框", 120, 10, 100, 24);
    openingTime_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    openingTime_->setTime(QTime(8, 0));
    openingTime_->setToolTip(QString::fromUtf8("开抢时间（服务器时间）"));
    offsetLabel_ = PlaceLabel(this, "时钟偏差标签", 12, 42, 320, 24, "服务器时差：未测量");
    countdownLabel_ = PlaceLabel(this, "倒计时标签", 12, 72, 320, 24, "距开抢：--:--:--");
    countdownTimer_ = NamedTimer(this, "倒计时钟");
    countdownTimer_->setSingleShot(true);
    // A coarse timer may come a few milliseconds early and show a second that has not begun.
    countdownTimer_->setTimerType(Qt::PreciseTimer);
    connect(countdownTimer_, &QTimer::timeout, this, &TimedStartPanel::OnCountdownTick);
    connect(timedCheck_, &QCheckBox::toggled, this, &TimedStartPanel::OnTimedStartToggled);
    connect(openingTime_, &QTimeEdit::timeChanged, this, &TimedStartPanel::OnCountdownTick);
}

bool TimedStartPanel::TimedStartOn() const {
    return timedCheck_->isChecked();
}

std::optional<TimedStartPanel::Plan> TimedStartPanel::NextPlan() const {
    if (!clock_) return std::nullopt;
    const seconds timeOfDay(openingTime_->time().msecsSinceStartOfDay() / 1000);
    const auto serviceNow = ServiceTime(*clock_);
    return Plan{NextOpening(timeOfDay, serviceNow), *clock_,
                JustPassedOpening(timeOfDay, serviceNow)};
}

void TimedStartPanel::Arm(system_clock::time_point opening) {
    armed_ = opening;
    opened_ = false;
    openingTime_->setEnabled(false);
    timedCheck_->setEnabled(false);
    OnCountdownTick();
}

void TimedStartPanel::Disarm() {
    opened_ = false;
    EndRun();
}

void TimedStartPanel::EndRun() {
    armed_.reset();
    openingTime_->setEnabled(true);
    timedCheck_->setEnabled(true);
    OnCountdownTick();
}

void TimedStartPanel::NoteOrderOutcome() {
    if (!armed_) return;
    opened_ = true;
    OnCountdownTick();
}

void TimedStartPanel::OnTimedStartToggled(bool on) {
    if (!on) {
        opened_ = false;
        countdownTimer_->stop();
        countdownLabel_->setText(QString::fromUtf8("距开抢：--:--:--"));
        return;
    }
    OnCountdownTick();
    // Measured anew on every tick of the box: the machine's clock may have been set meanwhile.
    if (measuring_) return;
    measuring_ = true;
    ShowOffset();
    ServiceClient* client = &client_;
    const bool started = RunThenOnPage(
        this, [client] { return client->MeasureServiceClock(); },
        [this](ClockOffset measured) {
            measuring_ = false;
            if (measured.measured) clock_ = measured;
            ShowOffset();
            if (!measured.measured && !clock_) {
                offsetLabel_->setText(
                    QString::fromUtf8("服务器时差：测量失败，请检查网络后重新勾选"));
            }
            OnCountdownTick();
        });
    if (!started) {
        measuring_ = false;
        ShowOffset();
    }
}

void TimedStartPanel::ShowOffset() {
    if (measuring_) {
        offsetLabel_->setText(QString::fromUtf8("服务器时差：测量中…"));
    } else if (clock_) {
        offsetLabel_->setText(QString::fromStdString("服务器时差：" + OffsetText(*clock_)));
    } else {
        offsetLabel_->setText(QString::fromUtf8("服务器时差：未测量"));
    }
}

void TimedStartPanel::OnCountdownTick() {
    ShowCountdown();
    ScheduleTick();
}

void TimedStartPanel::ShowCountdown() {
    if (!timedCheck_->isChecked()) return;
    const std::optional<Plan> plan = NextPlan();
    if (!plan) {
        countdownLabel_->setText(QString::fromUtf8("距开抢：--:--:--"));
        return;
    }
    const auto opening = armed_.value_or(plan->opening);
    const auto left = duration_cast<milliseconds>(opening - ServiceTime(plan->clock));
    // Once the armed opening has come it stays come, even if the clock is read again.
    if (armed_ && left <= milliseconds(0)) opened_ = true;
    if (opened_ || left <= milliseconds(0)) {
        countdownLabel_->setText(QString::fromUtf8("已开抢"));
        return;
    }
    countdownLabel_->setText(QString::fromUtf8("距开抢：") + CountdownText(left) +
                             QString::fromUtf8(armed_ ? "（已启动）" : ""));
}

void TimedStartPanel::ScheduleTick() {
    if (!timedCheck_->isChecked() || !clock_ || opened_) {
        countdownTimer_->stop();
        return;
    }
    // The label shows whole seconds left, so it changes exactly as a second of the service's
    // clock begins: at the opening itself, not up to a tick later.
    const auto serviceNow = ServiceTime(*clock_);
    const auto untilNextSecond =
        ceil<milliseconds>(floor<seconds>(serviceNow) + seconds(1) - serviceNow);
    countdownTimer_->start(static_cast<int>(untilNextSecond.count()));
}

}  // namespace railgrab
