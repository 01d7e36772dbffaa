#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace railgrab {

class ServiceClient;

// The start-up cover over the whole window: title, release notes, a status line, a notice and
// a portrait. It stays until the proxy pool has arrived, and takes no clicks of its own.
class StartupCover final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupCover)

  public:
    // `tickMs`: the length of one start-up step (时钟3).
    StartupCover(ServiceClient& client, int tickMs, QWidget* window);

    // Fetches the proxy pool and starts the steps.
    void Start();

  signals:
    // The pool is there, from the fifth step on: the cover is gone.
    void finished();
    // No pool after ten steps; the message has been shown.
    void failed();

  private:
    void OnTick();

    ServiceClient& client_;
    const int tickMs_;
    int ticks_ = 0;
    QLabel* status_ = nullptr;  // 标签5
    QTimer* timer_ = nullptr;   // 时钟3
};

}  // namespace railgrab
