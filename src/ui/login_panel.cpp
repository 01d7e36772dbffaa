// Login panel and captcha picking. The captcha and login requests run on background threads;
// the pauses after a new picture keep the panel locked without freezing the window.
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <array>

#include "service/service_client.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/window_bridge.h"

namespace railgrab {
namespace {

// Each tile's answer coordinate in the service's captcha picture, in tile order.
constexpr std::array<const char*, 8> kTileAnswers = {
    "38.5,40", "110.5,35", "180,42", "253,50", "33.5,111.5", "109,110", "182,115", "255,117"};

const QString kPicked = QStringLiteral("√");

}  // namespace

void MainWindow::ResetPicks() {
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        tiles_[i]->clear();
        tileAnswers_[i].clear();
    }
}

void MainWindow::ShowCaptchaPicture(const std::string& bytes) {
    QImage picture;
    // JPEG and PNG both come through Qt's image plugins; bytes that are no picture
    // leave the box blank.
    if (!bytes.empty() && picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                               static_cast<int>(bytes.size()))) {
        captchaPicture_->setPixmap(QPixmap::fromImage(picture));
    } else {
        captchaPicture_->clear();
    }
}

void MainWindow::LoadNewPicture(int pauseMs, std::function<void()> afterPause) {
    ServiceClient* client = &client_;
    auto bridge = bridge_;
    RunInBackground([client, bridge, this, pauseMs, afterPause = std::move(afterPause)] {
        std::string bytes = client->GetCaptchaImage();
        bridge->Post([this, bytes = std::move(bytes), pauseMs, afterPause] {
            ShowCaptchaPicture(bytes);
            QTimer::singleShot(pauseMs, this, afterPause);
        });
    });
}

void MainWindow::OnLoginClicked() {
    if (loginPauseRunning_) return;  // the last click's picture and pause are still running
    if (accountEdit_->text().isEmpty() || passwordEdit_->text().isEmpty()) {
        ShowMessage(this, "请输入帐号密码！");
        return;
    }
    ResetPicks();
    captchaPanel_->show();
    captchaPanel_->raise();
    // The panel stays locked until two seconds after the picture is shown.
    loginPauseRunning_ = true;
    captchaPanel_->setEnabled(false);
    LoadNewPicture(timings_.loginPauseMs, [this] {
        loginPauseRunning_ = false;
        captchaPanel_->setEnabled(true);
    });
}

void MainWindow::OnTilePressed(int tile) {
    QLabel* label = tiles_[static_cast<std::size_t>(tile)];
    std::string& answer = tileAnswers_[static_cast<std::size_t>(tile)];
    if (label->text() == kPicked) {
        label->clear();
        answer.clear();
    } else if (label->text().isEmpty()) {
        label->setText(kPicked);
        answer = kTileAnswers[static_cast<std::size_t>(tile)];
    }
}

void MainWindow::OnRefreshClicked() {
    confirmButton_->setEnabled(false);
    refreshButton_->setEnabled(false);
    ResetPicks();
    LoadNewPicture(timings_.refreshPauseMs, [this] {
        confirmButton_->setEnabled(true);
        refreshButton_->setEnabled(true);
    });
}

void MainWindow::OnConfirmClicked() {
    std::string answer;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (tiles_[i]->text() == kPicked) answer += tileAnswers_[i] + ",";
    }
    if (answer.empty()) {
        ShowMessage(this, "请选择验证码！");
        return;
    }
    answer.pop_back();

    confirmButton_->setEnabled(false);
    ServiceClient* client = &client_;
    auto bridge = bridge_;
    // The password goes straight from the box to the request and is never kept or logged.
    RunInBackground([client, bridge, this, user = accountEdit_->text().toStdString(),
                     password = passwordEdit_->text().toStdString(), answer] {
        std::string message;
        const bool ok = client->Login(user, password, answer, message);
        bridge->Post([this, ok, message] {
            if (ok) {
                confirmButton_->setEnabled(true);
                captchaPanel_->hide();
                accountEdit_->setEnabled(false);
                passwordEdit_->setEnabled(false);
                loginButton_->setEnabled(false);
                StartContactListThread();
            } else if (message == "验证码错误") {
                ShowMessage(this, "验证码错误!请重新输入");
                refreshButton_->setEnabled(false);
                ResetPicks();
                LoadNewPicture(timings_.refreshPauseMs, [this] {
                    confirmButton_->setEnabled(true);
                    refreshButton_->setEnabled(true);
                });
            } else {
                // A refused account or password changes nothing and shows nothing; a login
                // that got no answer says so, since the user would otherwise wait for one.
                if (message == kNetworkFailure) ShowMessage(this, message);
                confirmButton_->setEnabled(true);
            }
        });
    });
}

}  // namespace railgrab
