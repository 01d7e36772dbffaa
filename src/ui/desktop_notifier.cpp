#include "ui/desktop_notifier.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSoundEffect>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QVariantMap>

// The resources are compiled into a static library, whose initializer the linker drops
// unless called by name; registering them again is harmless. Q_INIT_RESOURCE must be used
// outside any namespace.
static void LoadBundledResources() {
    Q_INIT_RESOURCE(resources);
}

namespace railgrab {
namespace {

constexpr int kExpireMs = 0;  // stays until the user closes it: an order must not be missed

QString ConnectionNameFor(const QObject* notifier) {
    return QStringLiteral("railgrab_notifier_%1").arg(reinterpret_cast<quintptr>(notifier), 0, 16);
}

QDBusConnection SessionBus(const QString& name) {
    // A connection of its own, made from the address in force now: Qt's shared session
    // connection keeps whatever it first found for the life of the process.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    return QDBusConnection::connectToBus(QString::fromUtf8(address), name);
}

}  // namespace

DesktopNotifier::DesktopNotifier(QObject* parent)
    : QObject(parent), connectionName_(ConnectionNameFor(this)) {
    setObjectName(QStringLiteral("DesktopNotifier"));
    SessionBus(connectionName_);
    LoadBundledResources();
    chime_ = new QSoundEffect(this);
    chime_->setObjectName(QStringLiteral("purchaseChime"));
    chime_->setSource(QUrl(QStringLiteral("qrc:/purchase_chime.wav")));
}

DesktopNotifier::~DesktopNotifier() {
    QDBusConnection::disconnectFromBus(connectionName_);
}

void DesktopNotifier::Notify(const QString& summary, const QString& body) {
    QDBusConnection bus(connectionName_);
    if (!bus.isConnected()) {
        ShowInTray(summary, body);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue<uchar>(2)}};
    call << QStringLiteral("railgrab") << 0u << QStringLiteral("dialog-information") << summary
         << body << QStringList() << hints << kExpireMs;
    // A bus without a notification service answers with an error: the tray takes over then.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, summary, body](QDBusPendingCallWatcher* done) {
                if (done->isError()) ShowInTray(summary, body);
                done->deleteLater();
            });
}

void DesktopNotifier::PlayChime() {
    chime_->play();
}

void DesktopNotifier::ShowInTray(const QString& summary, const QString& body) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    if (tray_ == nullptr) {
        tray_ = new QSystemTrayIcon(
            QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation), this);
        tray_->show();
    }
    tray_->showMessage(summary, body, QSystemTrayIcon::Information, 0);
}

}  // namespace railgrab
