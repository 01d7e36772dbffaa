#pragma once

#include <QObject>
#include <QString>

class QSoundEffect;
class QSystemTrayIcon;

namespace railgrab {

// Tells the user of an event outside the window: a desktop notification through the
// freedesktop notification service on the session bus, or a tray balloon where there is no
// such service but a tray; and the bundled chime. Window thread only. Without a bus, a tray or
// an audio device the sign is left out quietly: the window's own signs still show.
class DesktopNotifier final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifier)

  public:
    // Connects to the session bus named by DBUS_SESSION_BUS_ADDRESS as it is now.
    explicit DesktopNotifier(QObject* parent);
    ~DesktopNotifier() override;

    // Never waits for the notification service.
    void Notify(const QString& summary, const QString& body);
    void PlayChime();

  private:
    void ShowInTray(const QString& summary, const QString& body);

    const QString connectionName_;  // this notifier's own session bus connection
    QSoundEffect* chime_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;  // made on first use
};

}  // namespace railgrab
