#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class QLocalServer;
class QLockFile;

namespace railgrab {

// One railgrab per user and config folder, so that two windows never keep the same state file.
// The first start holds a lock file in the folder and listens on a local socket named after
// the folder; a later start finds the lock held and asks the first, through the socket, to
// bring its window to the front. A lock left by a program that crashed names a process that
// no longer runs, and is taken over. Window thread only.
class SingleInstance final : public QObject {
    Q_DISABLE_COPY_MOVE(SingleInstance)

  public:
    // Makes the folder (0700) and tries to take its lock.
    explicit SingleInstance(const std::string& folder);
    ~SingleInstance() override;

    // False when another railgrab runs with this folder. True also when no lock could be made
    // at all (a folder that cannot be written): then nothing guards, as standard error says.
    bool First() const { return first_; }

    // The first start: what brings its window to the front when a later start asks; true once
    // the window is shown. Until it is set, a later start is told that there is no window.
    void OnRaiseRequest(std::function<bool()> raise) { raise_ = std::move(raise); }

    // A later start: asks the running program to bring its window to the front, trying for up
    // to `bound` (it may still be starting); true once it has answered that it did.
    bool RaiseFirst(std::chrono::milliseconds bound) const;

    // The first start, as it ends: frees the lock and the socket at once.
    void Release();

  private:
    void Listen();
    void OnConnection();

    QString socketName_;  // named after the folder once it exists
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;  // child of this object; only in the first start
    std::function<bool()> raise_;
    bool first_ = true;
};

}  // namespace railgrab
