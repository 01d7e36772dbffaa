/*
 * Builds a form for e-mail and push settings, fills it from the settings handed in, and reads it
 * back as one value for testing or saving. The constructor lays out the boxes, fills them through
 * Show and then connects the buttons. Testing and saving both start from Entered, so a test uses
 * what the boxes hold at the click, saved or not. Each test send goes through RunThenOnPage and
 * ends in a result label, while a counter keeps the test button locked. Saving stores nothing
 * here: it emits the settings and closes the dialog.
 */
#include "ui/notify_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "notify/mail_sender.h"
#include "notify/notify_texts.h"
#include "notify/push_sender.h"
#include "notify/secret_redaction.h"
#include "ui/message_box.h"
#include "ui/run_then_on_page.h"

namespace railgrab {
namespace {

// The combo boxes' entries, in their order: the typed value and the text shown for it.
constexpr std::array<std::pair<MailSecurity, const char*>, 2> kSecurityChoices{
    {{MailSecurity::kImplicitTls, "SSL/TLS"}, {MailSecurity::kStartTls, "STARTTLS"}}};
// The enum value travels as the item's data, so entries can be reordered or reworded without
// touching Show or Entered. A kind left out here could not be picked, and Select would show the
// first entry in its place.
constexpr std::array<std::pair<PushKind, const char*>, 3> kPushChoices{
    {{PushKind::kNtfy, "ntfy"},
     {PushKind::kServerChan, "Server酱"},
     {PushKind::kJson, "通用JSON"}}};

// T must be a widget type: the edit takes `parent` as its Qt parent, which then owns and deletes
// it.
template <class T>
QLineEdit* NamedEdit(T* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    return edit;
}

// Each entry carries its enum value as an int in the item data, the form in which Select looks it
// up and Entered casts it back.
template <class Choices>
QComboBox* NamedCombo(QWidget* parent, const char* name, const Choices& choices) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromUtf8(name));
    for (const auto& [value, text] : choices) {
        combo->addItem(QString::fromUtf8(text), static_cast<int>(value));
    }
    return combo;
}

// findData answers -1 for a value that no entry carries; max turns that into 0, so the first entry
// shows instead of an empty box.
template <class Value>
void Select(QComboBox* combo, Value value) {
    combo->setCurrentIndex(std::max(0, combo->findData(static_cast<int>(value))));
}

// Drops the spaces and line breaks that pasted text may bring at its ends. A box holding only
// spaces gives an empty string, which the checks in OnSaveClicked rely on.
std::string Text(const QLineEdit* edit) {
    return edit->text().trimmed().toStdString();
}

bool LooksLikeWebAddress(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

}  // namespace

NotifySettingsDialog::NotifySettingsDialog(QWidget* parent, const NotifySettings& current,
                                           TransportConfig transport, bool keyringReached)
    : QDialog(parent), transport_(std::move(transport)) {
    setObjectName(QStringLiteral("NotifySettingsDialog"));
    setWindowTitle(QStringLiteral("通知设置"));
    // Closing by any route, accept and reject included, deletes the dialog, so a caller must not
    // use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* mailGroup = new QGroupBox(QStringLiteral("邮件通知"), this);
    auto* mailForm = new QFormLayout(mailGroup);
    mailOn_ = new QCheckBox(QStringLiteral("开启邮件通知"), mailGroup);
    mailOn_->setObjectName(QStringLiteral("邮件开关"));
    smtpServer_ = NamedEdit(mailGroup, "SMTP服务器");
    smtpServer_->setPlaceholderText(QStringLiteral("例如 smtp.qq.com"));
    smtpPort_ = new QSpinBox(mailGroup);
    smtpPort_->setObjectName(QStringLiteral("SMTP端口"));
    // Must come before Show: a spin box clamps its value, and with the default upper limit of 99 a
    // port of 465 would turn into 99.
    smtpPort_->setRange(1, 65535);
    smtpSecurity_ = NamedCombo(mailGroup, "SMTP加密", kSecurityChoices);
    mailAccount_ = NamedEdit(mailGroup, "邮件账号");
    mailPassword_ = NamedEdit(mailGroup, "邮件密码");
    mailPassword_->setEchoMode(QLineEdit::Password);
    mailPassword_->setPlaceholderText(QStringLiteral("授权码或密码"));
    recipient_ = NamedEdit(mailGroup, "收件人");
    mailForm->addRow(mailOn_);
    mailForm->addRow(QStringLiteral("SMTP服务器"), smtpServer_);
    mailForm->addRow(QStringLiteral("端口"), smtpPort_);
    mailForm->addRow(QStringLiteral("加密方式"), smtpSecurity_);
    mailForm->addRow(QStringLiteral("邮箱账号"), mailAccount_);
    mailForm->addRow(QStringLiteral("密码"), mailPassword_);
    mailForm->addRow(QStringLiteral("收件人"), recipient_);

    auto* pushGroup = new QGroupBox(QStringLiteral("手机推送"), this);
    auto* pushForm = new QFormLayout(pushGroup);
    pushOn_ = new QCheckBox(QStringLiteral("开启手机推送"), pushGroup);
    pushOn_->setObjectName(QStringLiteral("推送开关"));
    pushKind_ = NamedCombo(pushGroup, "推送类型", kPushChoices);
    pushUrl_ = NamedEdit(pushGroup, "推送地址");
    pushUrl_->setEchoMode(QLineEdit::PasswordEchoOnEdit);  // it holds the key
    pushUrl_->setPlaceholderText(QStringLiteral("例如 https://ntfy.sh/你的主题"));
    pushForm->addRow(pushOn_);
    pushForm->addRow(QStringLiteral("推送类型"), pushKind_);
    pushForm->addRow(QStringLiteral("推送地址"), pushUrl_);

    // One label per channel, since both sends of a test may be under way together and end in
    // either order.
    mailResult_ = new QLabel(this);
    mailResult_->setObjectName(QStringLiteral("邮件测试结果"));
    mailResult_->setWordWrap(true);
    pushResult_ = new QLabel(this);
    pushResult_->setObjectName(QStringLiteral("推送测试结果"));
    pushResult_->setWordWrap(true);
    // The text is chosen once, as the dialog opens; a later change of the keyring's state does not
    // alter it.
    auto* keyringNote = new QLabel(
        keyringReached ? QStringLiteral("密码和推送地址保存在系统密钥环中。")
                       : QStringLiteral("无法连接系统密钥环：密码和推送地址只在本次运行中保留，"
                                        "下次启动需要重新填写。"),
        this);
    keyringNote->setObjectName(QStringLiteral("密钥环提示"));
    keyringNote->setWordWrap(true);

    testButton_ = new QPushButton(QStringLiteral("发送测试"), this);
    testButton_->setObjectName(QStringLiteral("发送测试"));
    auto* saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("保存"));
    // Enter in a line edit now presses 保存; with no explicit default, Qt would give the key to the
    // first auto-default button, here 发送测试.
    saveButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("取消"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(testButton_);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mailGroup);
    layout->addWidget(pushGroup);
    layout->addWidget(mailResult_);
    layout->addWidget(pushResult_);
    layout->addWidget(keyringNote);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    // Needs the combo boxes already filled, because Select searches their entries.
    Show(current);
    connect(testButton_, &QPushButton::clicked, this, &NotifySettingsDialog::OnTestClicked);
    connect(saveButton, &QPushButton::clicked, this, &NotifySettingsDialog::OnSaveClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void NotifySettingsDialog::Show(const NotifySettings& settings) {
    mailOn_->setChecked(settings.mail.on);
    smtpServer_->setText(QString::fromStdString(settings.mail.server));
    smtpPort_->setValue(settings.mail.port);
    Select(smtpSecurity_, settings.mail.security);
    mailAccount_->setText(QString::fromStdString(settings.mail.account));
    mailPassword_->setText(QString::fromStdString(settings.mail.password));
    recipient_->setText(QString::fromStdString(settings.mail.recipient));
    pushOn_->setChecked(settings.push.on);
    Select(pushKind_, settings.push.kind);
    pushUrl_->setText(QString::fromStdString(settings.push.url));
}

// Starts from a default NotifySettings, not from those the dialog was opened with. A field added
// to the struct must be handled both here and in Show, or saving resets it to its default.
NotifySettings NotifySettingsDialog::Entered() const {
    NotifySettings s;
    s.mail.on = mailOn_->isChecked();
    s.mail.server = Text(smtpServer_);
    s.mail.port = smtpPort_->value();
    s.mail.security = static_cast<MailSecurity>(smtpSecurity_->currentData().toInt());
    s.mail.account = Text(mailAccount_);
    s.mail.password = mailPassword_->text().toStdString();  // spaces may belong to it
    s.mail.recipient = Text(recipient_);
    s.push.on = pushOn_->isChecked();
    s.push.kind = static_cast<PushKind>(pushKind_->currentData().toInt());
    s.push.url = Text(pushUrl_);
    return s;
}

// The failure reason may repeat what was sent, so it passes through WithoutSecrets first. `sent`
// must be the settings of that very test, as the boxes may have been edited since.
void NotifySettingsDialog::ShowResult(QLabel* label, const char* channel,
                                      const DeliveryResult& result, const NotifySettings& sent) {
    const std::string text = result.delivered ? std::string(channel) + "：测试消息已发出"
                                              : std::string(channel) + "：发送失败：" +
                                                    WithoutSecrets(result.reason, sent);
    label->setText(QString::fromStdString(text));
}

// testsUnderWay_ holds one count for the click and one for each send. With both channels on it
// climbs from 1 to 3, the last line brings it to 2, and the later of the two answers reaches 0 and
// unlocks the button.
void NotifySettingsDialog::OnTestClicked() {
    const NotifySettings entered = Entered();
    const NotifyMessage message = TestMessage();
    mailResult_->setText(QString::fromUtf8(entered.mail.on ? "邮件：正在发送…" : "邮件：未开启"));
    pushResult_->setText(QString::fromUtf8(entered.push.on ? "推送：正在发送…" : "推送：未开启"));
    const auto finished = [this] {
        if (--testsUnderWay_ == 0) testButton_->setEnabled(true);
    };
    testButton_->setEnabled(false);
    testsUnderWay_ = 1;  // this click's own, so that a quick answer does not unlock too early
    if (entered.mail.on) {
        ++testsUnderWay_;
        // The first lambda holds copies and no `this`, so the send depends neither on the dialog
        // nor on later edits. The label and the counter are touched only in the second.
        const bool started = RunThenOnPage(
            this,
            [entered, message, transport = transport_] {
                return SendMail(entered.mail, message, transport);
            },
            [this, entered, finished](const DeliveryResult& result) {
                ShowResult(mailResult_, kMailChannelName, result, entered);
                finished();
            });
        // A send that did not start gives its count back here; otherwise the counter could not
        // reach 0 and the button would stay locked.
        if (!started) finished();
    }
    // Does not wait for the mail send: both channels are tested by the same click, each with its
    // own count.
    if (entered.push.on) {
        ++testsUnderWay_;
        const bool started = RunThenOnPage(
            this,
            [entered, message, transport = transport_] {
                return SendPush(entered.push, message, transport);
            },
            [this, entered, finished](const DeliveryResult& result) {
                ShowResult(pushResult_, kPushChannelName, result, entered);
                finished();
            });
        if (!started) finished();
    }
    // Gives back the click's own count. With neither channel on, this takes 1 to 0 and unlocks the
    // button at once.
    finished();
}

// Checks only the channels switched on, so a half-filled one can be saved while it is off. An
// empty password is let through.
void NotifySettingsDialog::OnSaveClicked() {
    const NotifySettings entered = Entered();
    if (entered.mail.on && (entered.mail.server.empty() || entered.mail.account.empty() ||
                            entered.mail.recipient.empty())) {
        ShowMessage(this, "请填写SMTP服务器、邮件账号和收件人");
        return;
    }
    if (entered.push.on && !LooksLikeWebAddress(entered.push.url)) {
        ShowMessage(this, "推送地址应以 https:// 或 http:// 开头");
        return;
    }
    // Emitted before accept, so a directly connected slot runs while the dialog is still open.
    emit settingsSaved(entered);
    accept();
}

}  // namespace railgrab
