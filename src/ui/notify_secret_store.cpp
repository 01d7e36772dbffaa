#include "ui/notify_secret_store.h"

#include <qt6keychain/keychain.h>

namespace railgrab {
namespace {

const QString kService = QStringLiteral("railgrab");
const QString kPasswordKey = QStringLiteral("smtp-password");
const QString kPushUrlKey = QStringLiteral("push-url");

}  // namespace

// The jobs have no parent and delete themselves once done: the keyring's answer may come after
// the store is gone, and a job deleted before it would leave the keyring library calling into
// freed memory. A finished job that finds the store gone is simply disconnected.

NotifySecretStore::NotifySecretStore(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("NotifySecretStore"));
}

void NotifySecretStore::Load() {
    readsUnderWay_ = 2;
    Read(kPasswordKey, &password_);
    Read(kPushUrlKey, &pushUrl_);
}

void NotifySecretStore::Save(const QString& smtpPassword, const QString& pushUrl) {
    Write(kPasswordKey, smtpPassword);
    Write(kPushUrlKey, pushUrl);
}

void NotifySecretStore::Read(const QString& key, QString* into) {
    auto* job = new QKeychain::ReadPasswordJob(kService, nullptr);
    job->setKey(key);
    connect(job, &QKeychain::Job::finished, this, [this, into](QKeychain::Job* done) {
        *into = done->error() == QKeychain::NoError
                    ? static_cast<QKeychain::ReadPasswordJob*>(done)->textData()
                    : QString();
        NoteError(done->error());
        if (--readsUnderWay_ == 0) emit loaded(password_, pushUrl_);
    });
    job->start();
}

void NotifySecretStore::Write(const QString& key, const QString& value) {
    QKeychain::Job* job = nullptr;
    if (value.isEmpty()) {
        auto* remove = new QKeychain::DeletePasswordJob(kService, nullptr);
        remove->setKey(key);
        job = remove;
    } else {
        auto* write = new QKeychain::WritePasswordJob(kService, nullptr);
        write->setKey(key);
        write->setTextData(value);
        job = write;
    }
    connect(job, &QKeychain::Job::finished, this,
            [this](QKeychain::Job* done) { NoteError(done->error()); });
    job->start();
}

void NotifySecretStore::NoteError(int error) {
    // A missing entry is a keyring that answered; a refusal by the user is one as well.
    const bool unreachable = error == QKeychain::NoBackendAvailable ||
                             error == QKeychain::NotImplemented || error == QKeychain::OtherError ||
                             error == QKeychain::AccessDenied;
    if (!unreachable || !reached_) return;
    reached_ = false;
    emit keyringUnreachable();
}

}  // namespace railgrab
