#pragma once

#include <QObject>
#include <QString>

namespace railgrab {

// The SMTP password and the push URL in the system keyring (Secret Service or KWallet, through
// QtKeychain), under the service name "railgrab". Every call returns at once; the keyring
// answers later on the window thread. Window thread only. It never falls back to a file.
class NotifySecretStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotifySecretStore)

  public:
    explicit NotifySecretStore(QObject* parent);

    // Reads both secrets; `loaded` follows once both reads are done.
    void Load();
    // Writes both (an empty one is removed from the keyring).
    void Save(const QString& smtpPassword, const QString& pushUrl);
    // False once a read or write found no keyring to talk to.
    bool KeyringReached() const { return reached_; }

  signals:
    // What the keyring holds (empty for a secret it has not got, or without a keyring).
    void loaded(const QString& smtpPassword, const QString& pushUrl);
    // A read or write found no keyring: the secrets live for this run only.
    void keyringUnreachable();

  private:
    void Read(const QString& key, QString* into);
    void Write(const QString& key, const QString& value);
    void NoteError(int error);

    bool reached_ = true;
    int readsUnderWay_ = 0;
    QString password_;
    QString pushUrl_;
};

}  // namespace railgrab
