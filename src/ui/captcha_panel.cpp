/*
 * Shows a captcha picture under eight clickable labels and turns the picked ones into one answer
 * string. A login click runs Open, confirming emits answerPicked, and the outcome comes back
 * through TakeLoginAnswer, which closes the panel, loads another picture or allows a new try.
 * Every new picture goes through LoadNewPicture: the caller locks the controls first and hands
 * over the callback that unlocks them. A pick is held twice, as the label's mark and as the string
 * of the same index in tileAnswers_, and the two must change together.
 */
#include "ui/captcha_panel.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "service/service_client.h"
#include "ui/message_box.h"
#include "ui/run_then_on_page.h"
#include "ui/widget_placing.h"

namespace railgrab {
namespace {

// Each tile's answer coordinate in the service's captcha picture, in tile order.
constexpr std::array<const char*, 8> kTileAnswers = {
    "38.5,40", "110.5,35", "180,42", "253,50", "33.5,111.5", "109,110", "182,115", "255,117"};

// Doubles as the pick state: OnTilePressed and OnConfirmClicked compare a label's text with it, so
// a tile counts as picked only while it shows exactly this mark.
const QString kPicked = QStringLiteral("√");

// All eight tiles lie over the picture, in picture coordinates.
struct TilePlace {
    const char* name;
    int x, y, w, h;
};
// The index ties this table to kTileAnswers, tiles_ and tileAnswers_, so reordering one means
// reordering the others. Places and answers use different scales: tile 2 covers x from 201 to 297
// here, yet answers with "180,42".
constexpr std::array<TilePlace, 8> kTiles = {{{"透明标签7", -1, 44, 97, 99},
                                              {"透明标签8", 101, 52, 97, 99},
                                              {"透明标签9", 201, 52, 97, 99},
                                              {"透明标签10", 302, 52, 97, 99},
                                              {"透明标签11", 0, 148, 97, 99},
                                              {"透明标签12", 102, 145, 97, 99},
                                              {"透明标签13", 202, 150, 97, 99},
                                              {"透明标签14", 302, 150, 100, 89}}};

}  // namespace

CaptchaPanel::CaptchaPanel(ServiceClient& client, UiTimings timings, QWidget* window)
    : QFrame(window), client_(client), timings_(timings) {
    setObjectName(QStringLiteral("外形框1"));
    setGeometry(312, 112, 416, 296);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    picture_ = Place<QLabel>(this, "图片框1", 1, 1, 402, 255);
    // Stretches any picture to the fixed 402 by 255 box, so the fixed tile places fit whatever
    // size arrives.
    picture_->setScaledContents(true);
    QFont tileFont = font();
    tileFont.setPixelSize(36);
    tileFont.setBold(true);
    for (std::size_t i = 0; i < kTiles.size(); ++i) {
        const TilePlace& t = kTiles[i];
        QLabel* tile = Place<QLabel>(picture_, t.name, t.x, t.y, t.w, t.h);
        tile->setAlignment(Qt::AlignCenter);
        tile->setFont(tileFont);
        tile->setStyleSheet(QStringLiteral("color: #e00000; background: transparent;"));
        tile->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so its presses are caught in eventFilter.
        tile->installEventFilter(this);
        tiles_[i] = tile;
    }
    refreshButton_ = PlaceButton(this, "超级按钮2", 92, 256, 80, 32, "刷新验证码");
    confirmButton_ = PlaceButton(this, "超级按钮3", 208, 256, 80, 32, "确认登录");
    hide();
    connect(refreshButton_, &QPushButton::clicked, this, &CaptchaPanel::OnRefreshClicked);
    connect(confirmButton_, &QPushButton::clicked, this, &CaptchaPanel::OnConfirmClicked);
}

bool CaptchaPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (std::size_t i = 0; i < tiles_.size(); ++i) {
            if (watched == tiles_[i]) {
                OnTilePressed(i);
                // True ends the event here; everything but a left press on a tile takes the normal
                // way below.
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

void CaptchaPanel::Open() {
    ResetPicks();
    show();
    raise();
    // Must come before the load: when the request can't be started, LoadNewPicture runs the
    // callback at once, and locking after that would leave the panel locked for good.
    setEnabled(false);
    LoadNewPicture(timings_.loginPauseMs, [this] {
        setEnabled(true);
        emit opened();
    });
}

void CaptchaPanel::TakeLoginAnswer(const StepResult& result) {
    if (result.Ok()) {
        // OnConfirmClicked switched this button off by itself, and enabling the whole panel in
        // Open would not bring it back, so the next login needs it enabled here.
        confirmButton_->setEnabled(true);
        hide();
    } else if (result.outcome == StepOutcome::kBadCaptcha) {
        ShowMessage(this, "验证码错误!请重新输入");
        // Confirm is still off from the click that sent the answer, so only refresh has to be
        // locked; the callback frees both.
        refreshButton_->setEnabled(false);
        ResetPicks();
        LoadNewPicture(timings_.refreshPauseMs, [this] {
            confirmButton_->setEnabled(true);
            refreshButton_->setEnabled(true);
        });
    } else {
        // A refused account or password keeps the picks for another try, and the service's
        // reason (a wrong password, a locked account) or the missing answer is told.
        const std::string reason = FailureText(result);
        ShowMessage(this, reason.empty() ? "登录失败，请重试" : reason);
        confirmButton_->setEnabled(true);
    }
}

// Clears mark and answer of each tile together, so no coordinate of an earlier picture is left
// behind.
void CaptchaPanel::ResetPicks() {
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        tiles_[i]->clear();
        tileAnswers_[i].clear();
    }
}

void CaptchaPanel::ShowPicture(const std::string& bytes) {
    QImage picture;
    // JPEG and PNG both come through Qt's image plugins; bytes that are no picture
    // leave the box blank.
    if (!bytes.empty() && picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                               static_cast<int>(bytes.size()))) {
        picture_->setPixmap(QPixmap::fromImage(picture));
    } else {
        // Drops the previous picture, which would otherwise pass for the new one.
        picture_->clear();
    }
}

// Runs afterPause once the picture has been shown for pauseMs, or immediately if the request can't
// be started. Bytes that are no picture still lead to the pause and the callback, so a failed
// download does not keep the controls locked. The pause counts from the arrival of the bytes, not
// from the request.
void CaptchaPanel::LoadNewPicture(int pauseMs, std::function<void()> afterPause) {
    // The request captures the client alone and not the panel, so it touches no widget; the client
    // has to outlive it.
    ServiceClient* client = &client_;
    const bool started = RunThenOnPage(
        this, [client] { return client->GetCaptchaImage(); },
        [this, pauseMs, afterPause](const std::string& bytes) {
            ShowPicture(bytes);
            // With the panel as context, the timer's callback is dropped if the panel is destroyed
            // during the pause.
            QTimer::singleShot(pauseMs, this, afterPause);
        });
    if (!started) afterPause();  // no picture is coming: give the panel back
}

// Toggles a tile: pressing tile 0 sets the mark and stores "38.5,40", pressing it again empties
// both.
void CaptchaPanel::OnTilePressed(std::size_t tile) {
    QLabel* label = tiles_[tile];
    std::string& answer = tileAnswers_[tile];
    if (label->text() == kPicked) {
        label->clear();
        answer.clear();
    } else if (label->text().isEmpty()) {
        label->setText(kPicked);
        answer = kTileAnswers[tile];
    }
}

void CaptchaPanel::OnRefreshClicked() {
    confirmButton_->setEnabled(false);
    refreshButton_->setEnabled(false);
    ResetPicks();
    LoadNewPicture(timings_.refreshPauseMs, [this] {
        confirmButton_->setEnabled(true);
        refreshButton_->setEnabled(true);
    });
}

// Joins answers in tile order, whatever the order of the clicks: tiles 2 and 0 give
// "38.5,40,180,42,", and the last comma is then cut off. With nothing picked it only shows a
// message, which also keeps pop_back from an empty string.
void CaptchaPanel::OnConfirmClicked() {
    std::string answer;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (tiles_[i]->text() == kPicked) answer += tileAnswers_[i] + ",";
    }
    if (answer.empty()) {
        ShowMessage(this, "请选择验证码！");
        return;
    }
    answer.pop_back();
    // Off before the signal, so a receiver that calls TakeLoginAnswer directly can switch it on
    // again without this line undoing that.
    confirmButton_->setEnabled(false);
    emit answerPicked(answer);
}

}  // namespace railgrab
