#pragma once

#include <QFrame>
#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "service/step_result.h"
#include "ui/ui_timings.h"

class QLabel;
class QPushButton;

namespace railgrab {

class ServiceClient;

// The captcha panel (外形框1): the service's picture with eight tiles over it that the user
// picks, a refresh and a confirm button. It lies over the tab control, hidden until a login
// click opens it. After every new picture the panel stays locked for a pause, without freezing
// the window.
class CaptchaPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CaptchaPanel)

  public:
    CaptchaPanel(ServiceClient& client, UiTimings timings, QWidget* window);

    // Login click: no picks, a new picture, locked until the login pause after it is over.
    void Open();
    // The service's answer to the login with the picked tiles: logged in closes the panel, a
    // wrong captcha brings a new picture, any other refusal gives the confirm button back.
    void TakeLoginAnswer(const StepResult& result);

  signals:
    // Open has shown its picture and the login pause is over.
    void opened();
    // Confirm with tiles picked: their answer coordinates, comma-separated, in tile order.
    void answerPicked(const std::string& answer);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnTilePressed(std::size_t tile);
    void OnRefreshClicked();
    void OnConfirmClicked();
    void ResetPicks();
    void LoadNewPicture(int pauseMs, std::function<void()> afterPause);
    void ShowPicture(const std::string& bytes);

    ServiceClient& client_;
    const UiTimings timings_;
    std::array<std::string, 8> tileAnswers_;
    QLabel* picture_ = nullptr;             // 图片框1
    std::array<QLabel*, 8> tiles_{};        // 透明标签7 .. 透明标签14
    QPushButton* refreshButton_ = nullptr;  // 超级按钮2
    QPushButton* confirmButton_ = nullptr;  // 超级按钮3
};

}  // namespace railgrab
