/*
 * Joins two sources of settings in one struct: the state file supplies everything but the secrets,
 * the keyring supplies the mail password and push URL. Restore and OnSecretsLoaded each leave the
 * other's part alone, so they may run in either order. Apply replaces both parts, and Tell hands
 * the result to the outbox with each message.
 */
#include "ui/away_notifier.h"

#include "ui/notify_secret_store.h"

namespace railgrab {

AwayNotifier::AwayNotifier(TransportConfig transport, NotifyLog log, NotifyTimings timings,
                           QObject* parent)
    : QObject(parent),
      transport_(std::move(transport)),
      outbox_(std::make_unique<NotifyOutbox>(transport_, std::move(log), std::move(timings))) {
    setObjectName(QStringLiteral("AwayNotifier"));
    secrets_ = new NotifySecretStore(this);
    // Connected before Load(), so an answer that comes during the call is not missed.
    connect(secrets_, &NotifySecretStore::loaded, this, &AwayNotifier::OnSecretsLoaded);
    secrets_->Load();
}

// The window goes at the program's end: a message still waiting gets its last try now.
AwayNotifier::~AwayNotifier() {
    outbox_->CloseWithin();
}

NotifySettings AwayNotifier::KeptSettings() const {
    NotifySettings kept = settings_;
    kept.mail.password.clear();
    kept.push.url.clear();
    return kept;
}

void AwayNotifier::Restore(const NotifySettings& kept) {
    // Copied first, because the assignment below overwrites both secrets with those of `kept`,
    // which KeptSettings() leaves empty.
    const std::string password = settings_.mail.password;
    const std::string url = settings_.push.url;
    settings_ = kept;
    settings_.mail.password = password;
    settings_.push.url = url;
}

void AwayNotifier::Apply(const NotifySettings& settings) {
    settings_ = settings;
    // Stays true through repeated saves until the keyring answers.
    appliedBeforeLoad_ = !loaded_;
    secrets_->Save(QString::fromStdString(settings.mail.password),
                   QString::fromStdString(settings.push.url));
    emit settingsChanged();
}

bool AwayNotifier::KeyringReached() const {
    return secrets_->KeyringReached();
}

void AwayNotifier::Tell(const NotifyMessage& message) {
    if (settings_.mail.on || settings_.push.on) outbox_->Post(message, settings_);
}

int AwayNotifier::Pending() const {
    return outbox_->Pending();
}

void AwayNotifier::OnSecretsLoaded(const QString& smtpPassword, const QString& pushUrl) {
    loaded_ = true;
    if (appliedBeforeLoad_) return;
    settings_.mail.password = smtpPassword.toStdString();
    settings_.push.url = pushUrl.toStdString();
}

}  // namespace railgrab
