/*
 * Appends log lines, stamped with the local time and with identity numbers masked, to one file per
 * day, and deletes files that have grown too old. Write compares today's date with day_ and calls
 * OpenDay when they differ; OpenDay switches the file and then clears out old ones. FileOf builds
 * the file names and DayOfName reads them back, so both must keep to the same pattern.
 */
#include "app/daily_log.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "app/private_file.h"
#include "cli/option_values.h"
#include "grab/identity_masking.h"

namespace railgrab {
namespace {

namespace fs = std::filesystem;
using std::chrono::local_days;

constexpr std::string_view kNamePrefix = "railgrab-";
constexpr std::string_view kNameSuffix = ".log";

std::string TwoDigits(unsigned value) {
    // Room for two digits and the NUL; the % 100 keeps the value within that.
    char text[4];
    std::snprintf(text, sizeof text, "%02u", value % 100);
    return text;
}

// The whole text has to be a number: "12" gives 12, while "1x" and empty text give -1.
int Number(std::string_view text) {
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

// The day of a log file's name; none for names of other files.
std::optional<local_days> DayOfName(std::string_view name) {
    // "railgrab-" "2026-12-15" ".log"
    constexpr std::size_t kDateLength = 10;
    // The length test also protects the cuts and indexing below: 9 + 10 + 4 = 23 characters, with
    // the dashes at places 4 and 7 of the date.
    if (name.size() != kNamePrefix.size() + kDateLength + kNameSuffix.size() ||
        !name.starts_with(kNamePrefix) || !name.ends_with(kNameSuffix)) {
        return std::nullopt;
    }
    const std::string_view date = name.substr(kNamePrefix.size(), kDateLength);
    if (date[4] != '-' || date[7] != '-') return std::nullopt;
    const std::chrono::year_month_day day{std::chrono::year(Number(date.substr(0, 4))),
                                          std::chrono::month(Number(date.substr(5, 2))),
                                          std::chrono::day(Number(date.substr(8, 2)))};
    // Rejects days the calendar does not have, such as 2026-02-30.
    if (!day.ok()) return std::nullopt;
    return local_days(day);
}

}  // namespace

std::string LogFolderPath() {
    return StateHome() + "/railgrab/logs";
}

std::chrono::local_seconds MachineLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    // Adding the zone's offset to the UTC seconds gives local wall time: at UTC+8 that is 28800
    // seconds, so 16:30 UTC becomes 00:30 of the next day.
    return std::chrono::local_seconds(std::chrono::seconds(now + parts.tm_gmtoff));
}

// Opens the day's file at once, so a folder that cannot be written to is reported at the start and
// not at the first line.
DailyLog::DailyLog(std::string folder, LocalClock now)
    : folder_(std::move(folder)), now_(std::move(now)) {
    OpenDay(std::chrono::floor<std::chrono::days>(now_()));
}

void DailyLog::Write(std::string_view line) {
    // The clock is read once, so the date that picks the file and the time in the line agree even
    // around midnight.
    const std::chrono::local_seconds now = now_();
    const local_days today = std::chrono::floor<std::chrono::days>(now);
    if (today != day_) OpenDay(today);
    // Without a file the line is dropped; the next attempt to open one comes when the day changes.
    if (!file_.Valid()) return;

    const std::chrono::hh_mm_ss time(now - today);
    std::string text = TwoDigits(static_cast<unsigned>(time.hours().count())) + ":" +
                       TwoDigits(static_cast<unsigned>(time.minutes().count())) + ":" +
                       TwoDigits(static_cast<unsigned>(time.seconds().count())) + " " +
                       MaskIdentityNumbers(line);
    // Drops the '\r' of a CRLF ending, so "abc\r\n" is stored as "abc\n"; the next step adds a
    // newline where there is none.
    if (text.ends_with("\r\n")) text.erase(text.size() - 2, 1);
    if (!text.ends_with('\n')) text += '\n';
    // One write of the whole line: an append of its own, never mixed with another's.
    WriteAll(file_.Get(), text);
}

std::string DailyLog::FileOf(local_days day) const {
    const std::chrono::year_month_day date(day);
    return folder_ + "/" + std::string(kNamePrefix) +
           std::to_string(static_cast<int>(date.year())) + "-" +
           TwoDigits(static_cast<unsigned>(date.month())) + "-" +
           TwoDigits(static_cast<unsigned>(date.day())) + std::string(kNameSuffix);
}

void DailyLog::OpenDay(local_days day) {
    // Set before the open, so a failure is reported once for the day and not again for each line.
    day_ = day;
    file_ = OpenPrivateFileToAppend(FileOf(day));
    if (!file_.Valid())
        std::fprintf(stderr, "railgrab：无法写入日志文件 %s\n", FileOf(day).c_str());
    RemoveOldFiles(day);
}

void DailyLog::RemoveOldFiles(local_days today) const {
    // The limit itself is kept: a file exactly kDaysKept days old stays, and one a day older goes.
    const local_days oldestKept = today - std::chrono::days(kDaysKept);
    std::error_code error;
    // The error codes replace exceptions: an unreadable folder ends the loop, and a file that
    // cannot be removed is passed over until the next OpenDay.
    for (fs::directory_iterator entry(folder_, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::optional<local_days> day = DayOfName(entry->path().filename().string());
        if (day && *day < oldestKept) {
            std::error_code ignored;
            fs::remove(entry->path(), ignored);
        }
    }
}

LogLineKeeper KeepInDailyFiles(std::string folder) {
    // Copies of the returned callable share this one log, which lives until the last of them is
    // gone.
    auto log = std::make_shared<DailyLog>(std::move(folder));
    return [log](const std::string& line) { log->Write(line); };
}

}  // namespace railgrab
