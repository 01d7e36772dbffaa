#pragma once

#include <QSize>
#include <QWidget>

class QLabel;
class QTimer;

namespace railgrab {

class ServiceClient;

// The start-up cover over the whole window: title, release notes, a status line, a notice and
// a portrait. It stays until the proxy pool has arrived, and takes no clicks of its own. It
// follows the window's size: whatever the window grows by is covered in the cover's colour.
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

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void OnTick();

    ServiceClient& client_;
    const int tickMs_;
    int ticks_ = 0;
    const QSize startSize_;     // the window's size when the cover was laid out
    QLabel* title_ = nullptr;   // 标签3
    QLabel* status_ = nullptr;  // 标签5
    QTimer* timer_ = nullptr;   // 时钟3
};

}  // namespace railgrab
