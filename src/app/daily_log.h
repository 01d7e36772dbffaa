#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "app/open_file.h"
#include "ui/log_keeping.h"

namespace railgrab {

// The folder of the daily log files: railgrab/logs in $XDG_STATE_HOME, or in ~/.local/state.
std::string LogFolderPath();

// The machine's local time now, as a calendar reads it.
std::chrono::local_seconds MachineLocalTime();

// The grab page's log kept on disk, one file a day: railgrab-yyyy-MM-dd.log in its folder,
// named after the local day of its lines. The folder is 0700 and each file 0600 (private_file.h):
// the lines name passengers. Each line goes in with its time (HH:mm:ss) and with its identity
// numbers masked (MaskIdentityNumbers), and is handed to the system at once, so a crash loses
// no line that was shown; no line waits for the disk. Files of days more than kDaysKept before
// today are removed when the log opens and when the day changes; files of other names stay.
// When a file cannot be opened its lines are lost and the program goes on; that is printed to
// stderr once per day. Used from one thread at a time.
class DailyLog {
  public:
    using LocalClock = std::function<std::chrono::local_seconds()>;
    static constexpr int kDaysKept = 14;

    // Opens today's file (and removes the old ones) at once.
    explicit DailyLog(std::string folder, LocalClock now = MachineLocalTime);

    // Appends one line; a CR LF at its end becomes a line feed, and one is added when missing.
    void Write(std::string_view line);

    // The path of the file of `day`.
    std::string FileOf(std::chrono::local_days day) const;

  private:
    void OpenDay(std::chrono::local_days day);
    void RemoveOldFiles(std::chrono::local_days today) const;

    const std::string folder_;
    const LocalClock now_;
    std::chrono::local_days day_{};
    OpenFile file_;
};

// A keeper for the grab page (ui/log_keeping.h) that writes its lines to a DailyLog on
// `folder`, opened now; the keeper holds the log.
LogLineKeeper KeepInDailyFiles(std::string folder);

}  // namespace railgrab
