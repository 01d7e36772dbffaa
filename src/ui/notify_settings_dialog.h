#pragma once

#include <QDialog>

#include "notify/notify_message.h"
#include "notify/notify_settings.h"
#include "transport/web_request.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace railgrab {

// 通知设置: the e-mail and push settings, a test message on each channel that is on with the
// server's own answer shown, and saving. Opened window-modal with open(); deletes itself when
// closed. It never shows the password or the push URL anywhere but in their own boxes.
class NotifySettingsDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotifySettingsDialog)

  public:
    // `current`: the settings in force, secrets included; `keyringReached` false: the dialog
    // says that the secrets are kept for this run only.
    NotifySettingsDialog(QWidget* parent, const NotifySettings& current, TransportConfig transport,
                         bool keyringReached);

    // The settings as the boxes hold them now.
    NotifySettings Entered() const;

  signals:
    // 保存 with settings that are complete for the channels switched on.
    void settingsSaved(const NotifySettings& settings);

  private:
    void Show(const NotifySettings& settings);
    void OnTestClicked();
    void OnSaveClicked();
    void ShowResult(QLabel* label, const char* channel, const DeliveryResult& result,
                    const NotifySettings& sent);

    const TransportConfig transport_;
    QCheckBox* mailOn_ = nullptr;        // 邮件开关
    QLineEdit* smtpServer_ = nullptr;    // SMTP服务器
    QSpinBox* smtpPort_ = nullptr;       // SMTP端口
    QComboBox* smtpSecurity_ = nullptr;  // SMTP加密
    QLineEdit* mailAccount_ = nullptr;   // 邮件账号
    QLineEdit* mailPassword_ = nullptr;  // 邮件密码
    QLineEdit* recipient_ = nullptr;     // 收件人
    QCheckBox* pushOn_ = nullptr;        // 推送开关
    QComboBox* pushKind_ = nullptr;      // 推送类型
    QLineEdit* pushUrl_ = nullptr;       // 推送地址
    QLabel* mailResult_ = nullptr;       // 邮件测试结果
    QLabel* pushResult_ = nullptr;       // 推送测试结果
    QPushButton* testButton_ = nullptr;  // 发送测试
    int testsUnderWay_ = 0;
};

}  // namespace railgrab
