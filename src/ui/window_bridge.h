#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

namespace railgrab {

// Hands work from background threads to the window thread. Background threads keep a
// shared_ptr to the bridge, never a pointer to the window: once the window detaches (in
// its destructor), further posts are dropped instead of reaching a dead object.
class WindowBridge {
  public:
    explicit WindowBridge(QObject* window) : window_(window) {}

    // Runs `work` on the window thread, later; dropped when the window is gone.
    void Post(std::function<void()> work);
    // Called by the window's destructor on the window thread.
    void Detach();

  private:
    std::mutex mutex_;
    QObject* window_;  // guarded by mutex_; null after Detach
};

// Runs `work` on a new thread that nobody waits for; the thread ends when `work` returns.
void RunInBackground(std::function<void()> work);

}  // namespace railgrab
