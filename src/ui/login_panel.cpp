#include "ui/login_panel.h"

#include <QLineEdit>
#include <QPushButton>

#include "service/service_client.h"
#include "ui/message_box.h"
#include "ui/run_then_on_page.h"
#include "ui/widget_placing.h"

namespace railgrab {

LoginPanel::LoginPanel(ServiceClient& client, QWidget* window)
    : QGroupBox(window), client_(client) {
    setObjectName(QStringLiteral("分组框1"));
    setGeometry(8, 8, 272, 504);
    setTitle(QStringLiteral("Tiellen信息"));
    // Each box under its caption and as wide as the panel: a password of 20 characters shows
    // all its dots, which the Chinese font draws a full character wide.
    PlaceLabel(this, "透明标签1", 8, 24, 120, 20, "Tiellen帐号：");
    accountEdit_ = Place<QLineEdit>(this, "编辑框1", 8, 44, 256, 24);
    PlaceLabel(this, "透明标签2", 8, 74, 120, 20, "Tiellen密码：");
    passwordEdit_ = Place<QLineEdit>(this, "编辑框2", 8, 94, 256, 24);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    loginButton_ = PlaceButton(this, "超级按钮1", 88, 134, 96, 32, "登录Tiellen");
    PlaceLabel(this, "透明标签3", 7, 183, 80, 16, "常用联系人");
    connect(loginButton_, &QPushButton::clicked, this, &LoginPanel::OnLoginClicked);
    // Enter in either box is the login click; the boxes are locked once logged in.
    for (QLineEdit* box : {accountEdit_, passwordEdit_}) {
        connect(box, &QLineEdit::returnPressed, this, &LoginPanel::OnLoginClicked);
    }
}

bool LoginPanel::LoggedIn() const {
    return !loginButton_->isEnabled();
}

void LoginPanel::OnLoginClicked() {
    if (captchaOpening_) return;  // the last click's picture and pause are still running
    if (accountEdit_->text().isEmpty() || passwordEdit_->text().isEmpty()) {
        ShowMessage(this, "请输入帐号密码！");
        return;
    }
    captchaOpening_ = true;
    emit captchaWanted();
}

void LoginPanel::OnCaptchaOpened() {
    captchaOpening_ = false;
}

void LoginPanel::Reopen() {
    accountEdit_->setEnabled(true);
    passwordEdit_->setEnabled(true);
    loginButton_->setEnabled(true);
}

void LoginPanel::LogIn(const std::string& answer) {
    ServiceClient* client = &client_;
    // The password goes straight from the box to the request and is never kept or logged.
    const auto logIn = [client, user = accountEdit_->text().toStdString(),
                        password = passwordEdit_->text().toStdString(),
                        answer] { return client->Login(user, password, answer); };
    const bool started = RunThenOnPage(this, logIn, [this](const StepResult& result) {
        emit loginAnswered(result);
        if (!result.Ok()) return;
        accountEdit_->setEnabled(false);
        passwordEdit_->setEnabled(false);
        loginButton_->setEnabled(false);
        emit loggedIn();
    });
    // No answer is coming: the captcha panel takes it as a refusal and unlocks.
    if (!started) emit loginAnswered(StepRefused({}));
}

}  // namespace railgrab
