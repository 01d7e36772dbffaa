#include "ui/window_bridge.h"

#include <thread>
#include <utility>

namespace railgrab {

void WindowBridge::Post(std::function<void()> work) {
    // Holding the lock while queueing keeps the window from being destroyed in between;
    // Qt drops queued calls of a receiver that is destroyed later.
    const std::lock_guard lock(mutex_);
    if (window_ == nullptr) return;
    QMetaObject::invokeMethod(window_, std::move(work), Qt::QueuedConnection);
}

void WindowBridge::Detach() {
    const std::lock_guard lock(mutex_);
    window_ = nullptr;
}

void RunInBackground(std::function<void()> work) {
    std::thread(std::move(work)).detach();
}

}  // namespace railgrab
