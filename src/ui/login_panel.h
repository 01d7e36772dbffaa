#pragma once

#include <QGroupBox>
#include <string>

#include "service/step_result.h"

class QLineEdit;
class QPushButton;

namespace railgrab {

class ServiceClient;

// The account group (分组框1): account and password boxes and the login button, with the
// contact list below them. A login click asks for the captcha panel; the tiles picked there
// come back to LogIn, which sends the login.
class LoginPanel final : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginPanel)

  public:
    LoginPanel(ServiceClient& client, QWidget* window);

    // The login button stays disabled after a successful login: that is the logged-in state.
    bool LoggedIn() const;
    // The captcha answer the user picked: logs in with it.
    void LogIn(const std::string& answer);
    // The captcha panel asked for by the last login click is open and unlocked.
    void OnCaptchaOpened();
    // The service no longer knows the login: the account boxes and the button open again.
    void Reopen();

  signals:
    // Account and password are given: the captcha panel opens with a new picture.
    void captchaWanted();
    // The service's answer to LogIn.
    void loginAnswered(const StepResult& result);
    // The account boxes and the login button are locked for good.
    void loggedIn();

  private:
    void OnLoginClicked();

    ServiceClient& client_;
    bool captchaOpening_ = false;
    QLineEdit* accountEdit_ = nullptr;    // 编辑框1
    QLineEdit* passwordEdit_ = nullptr;   // 编辑框2
    QPushButton* loginButton_ = nullptr;  // 超级按钮1
};

}  // namespace railgrab
