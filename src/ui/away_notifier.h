#pragma once

#include <QObject>
#include <memory>

#include "notify/notify_outbox.h"
#include "notify/notify_settings.h"

namespace railgrab {

class NotifySecretStore;

// Reaches the user away from the desk: holds the e-mail and push settings, keeps their secrets
// in the system keyring (or for this run only, when there is none), and hands each message to
// the outbox, whose threads deliver it. Window thread only; never waits for a server.
class AwayNotifier final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AwayNotifier)

  public:
    // `log` gets the outbox's lines (from its threads). Reads the secrets from the keyring.
    AwayNotifier(TransportConfig transport, NotifyLog log, NotifyTimings timings, QObject* parent);
    // Gives every message still waiting its last try (NotifyOutbox::CloseWithin): blocks for
    // up to the last-try limit when one is waiting, at the program's end.
    ~AwayNotifier() override;

    // The settings in force, secrets included: never write them anywhere as they are.
    const NotifySettings& Settings() const { return settings_; }
    // The settings without the secrets, as the state file keeps them.
    NotifySettings KeptSettings() const;
    // The kept settings from the state file; the secrets stay as the keyring gave them.
    void Restore(const NotifySettings& kept);
    // The dialog's 保存: puts the secrets in the keyring, the rest in force at once.
    void Apply(const NotifySettings& settings);
    // False once the keyring could not be reached: the dialog says the secrets live for this run.
    bool KeyringReached() const;
    const TransportConfig& Transport() const { return transport_; }

    // Queues `message` on every channel that is on; returns at once.
    void Tell(const NotifyMessage& message);
    // Deliveries under way (tests).
    int Pending() const;

  signals:
    // Something KeptSettings() holds has changed.
    void settingsChanged();

  private:
    void OnSecretsLoaded(const QString& smtpPassword, const QString& pushUrl);

    const TransportConfig transport_;
    NotifySettings settings_;
    bool appliedBeforeLoad_ = false;  // the dialog's secrets win over a late keyring answer
    bool loaded_ = false;
    std::unique_ptr<NotifyOutbox> outbox_;
    NotifySecretStore* secrets_ = nullptr;
};

}  // namespace railgrab
