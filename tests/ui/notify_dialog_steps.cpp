/*
 * Plays the user's part in the notification settings dialog by finding controls by name and
 * clicking or filling them. The pointer gained by opening the dialog feeds the later steps: fill,
 * send a test if wanted, then save. Opening, testing and saving end the test program through
 * qFatal when the expected result does not appear, so callers get no error to check.
 */
#include "notify_dialog_steps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "ui_harness.h"

namespace railgrab::testing {
namespace {

void Type(QWidget* dialog, const char* name, const std::string& text) {
    auto* edit = Control<QLineEdit>(dialog, name);
    // keyClicks adds to what the box already holds, so saved text has to go first.
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(text));
}

void Choose(QWidget* dialog, const char* name, const char* text) {
    auto* combo = Control<QComboBox>(dialog, name);
    // The text must match an entry exactly; otherwise findText gives -1 and the box is left with
    // nothing selected.
    combo->setCurrentIndex(combo->findText(QString::fromUtf8(text)));
}

const char* SecurityText(MailSecurity security) {
    return security == MailSecurity::kImplicitTls ? "SSL/TLS" : "STARTTLS";
}

const char* KindText(PushKind kind) {
    switch (kind) {
        case PushKind::kNtfy:
            return "ntfy";
        case PushKind::kServerChan:
            return "Server酱";
        case PushKind::kJson:
            return "通用JSON";
    }
    return "ntfy";
}

}  // namespace

NotifySettingsDialog* OpenNotifySettings(MainWindow* window) {
    QTest::mouseClick(Control<QToolButton>(window, "通知设置按钮"), Qt::LeftButton);
    auto* dialog = window->findChild<NotifySettingsDialog*>();
    // Nothing waits here: the click must have shown the dialog by the time mouseClick returns. A
    // hidden dialog can also be found, hence the visibility check.
    if (dialog == nullptr || !dialog->isVisible()) qFatal("通知设置 did not open");
    return dialog;
}

void FillNotifySettings(NotifySettingsDialog* dialog, const NotifySettings& s) {
    Control<QCheckBox>(dialog, "邮件开关")->setChecked(s.mail.on);
    Type(dialog, "SMTP服务器", s.mail.server);
    Control<QSpinBox>(dialog, "SMTP端口")->setValue(s.mail.port);
    Choose(dialog, "SMTP加密", SecurityText(s.mail.security));
    Type(dialog, "邮件账号", s.mail.account);
    Type(dialog, "邮件密码", s.mail.password);
    Type(dialog, "收件人", s.mail.recipient);
    Control<QCheckBox>(dialog, "推送开关")->setChecked(s.push.on);
    Choose(dialog, "推送类型", KindText(s.push.kind));
    Type(dialog, "推送地址", s.push.url);
}

std::pair<QString, QString> SendTestThroughDialog(NotifySettingsDialog* dialog) {
    auto* button = Control<QPushButton>(dialog, "发送测试");
    // The click has to disable the button before it returns, or the wait would end at once and old
    // results be read.
    QTest::mouseClick(button, Qt::LeftButton);
    // The button comes back once every channel has answered.
    if (!QTest::qWaitFor([button] { return button->isEnabled(); }, 60000)) {
        qFatal("发送测试 got no answer within 60 s");
    }
    return {Control<QLabel>(dialog, "邮件测试结果")->text(),
            Control<QLabel>(dialog, "推送测试结果")->text()};
}

void SaveNotifySettings(NotifySettingsDialog* dialog) {
    // The pointer turns null if closing deletes the dialog, so deletion and mere hiding both count
    // as closed.
    const QPointer<NotifySettingsDialog> open(dialog);
    QTest::mouseClick(Control<QPushButton>(dialog, "保存"), Qt::LeftButton);
    if (!QTest::qWaitFor([&open] { return open.isNull() || !open->isVisible(); }, 10000)) {
        qFatal("通知设置 did not close on 保存");
    }
}

}  // namespace railgrab::testing
