#include "app/state_file.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "app/format1_task.h"
#include "app/notify_state_json.h"
#include "app/private_file.h"
#include "app/task_json.h"

namespace railgrab {
namespace {

using nlohmann::json;

// The shape of the file; a later program that changes it reads older files by this number.
// Format 1 kept each task as its row's first eight cells; format 2 keeps the task value.
constexpr int kFormat = 2;
constexpr int kCellsFormat = 1;
constexpr std::size_t kFormat1Cells = 8;

bool ReadBool(const json& object, const char* key, bool& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

// Format 1: every task an array of its row's eight cells, converted as it is read.
bool ReadFormat1Tasks(const json& tasks, std::vector<TripTask>& out) {
    if (!tasks.is_array()) return false;
    for (const json& task : tasks) {
        if (!task.is_array() || task.size() != kFormat1Cells) return false;
        std::vector<std::string> cells;
        for (const json& cell : task) {
            if (!cell.is_string()) return false;
            cells.push_back(cell.get<std::string>());
        }
        out.push_back(TaskFromFormat1Cells(cells));
    }
    return true;
}

bool ReadTasks(const json& tasks, std::vector<TripTask>& out) {
    if (!tasks.is_array()) return false;
    for (const json& item : tasks) {
        TripTask task;
        if (!TaskFromJson(item, task)) return false;
        out.push_back(std::move(task));
    }
    return true;
}

bool ReadQuery(const json& query, SavedQuery& out) {
    return query.is_object() && ReadJsonString(query, "from", out.fromStation) &&
           ReadJsonString(query, "to", out.toStation) &&
           ReadJsonString(query, "date", out.travelDate) && ReadBool(query, "student", out.student);
}

// Why a file could not be read, in the user's words.
std::string ReadFailureReason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "没有读取权限";
        case EISDIR:
            return "它是一个文件夹";
        case ENOENT:
            return "它是一个指向不存在位置的链接";
        case ENOTDIR:
            return "路径中有一段不是文件夹";
        case EIO:
            return "读取时发生输入输出错误";
        default:
            return "读取出错，错误码 " + std::to_string(error);
    }
}

}  // namespace

std::string StateFolderPath() {
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.config";
    }
    return base + "/railgrab";
}

std::string StateFilePath() {
    return StateFolderPath() + "/state.json";
}

std::string StateToJson(const SavedWindowState& state) {
    json tasks = json::array();
    for (const TripTask& task : state.grabList.tasks) tasks.push_back(TaskToJson(task));
    json file = {
        {"format", kFormat},
        {"tasks", std::move(tasks)},
        {"proxy", {{"enabled", state.grabList.proxyOn}, {"count", state.grabList.proxyCount}}}};
    file["notify"] = NotifyToJson(state.notify);
    if (state.lastQuery) {
        file["lastQuery"] = {{"from", state.lastQuery->fromStation},
                             {"to", state.lastQuery->toStation},
                             {"date", state.lastQuery->travelDate},
                             {"student", state.lastQuery->student}};
    }
    // Chinese stays readable in the file; a byte that is not UTF-8 becomes U+FFFD instead of
    // an exception.
    return file.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

bool StateFromJson(const std::string& text, SavedWindowState& state) {
    const json file = json::parse(text, nullptr, false);
    if (file.is_discarded() || !file.is_object()) return false;
    const auto format = file.find("format");
    if (format == file.end() || (*format != kFormat && *format != kCellsFormat)) return false;
    SavedWindowState read;
    const auto tasks = file.find("tasks");
    const auto proxy = file.find("proxy");
    if (tasks == file.end()) return false;
    const bool tasksRead = *format == kCellsFormat ? ReadFormat1Tasks(*tasks, read.grabList.tasks)
                                                   : ReadTasks(*tasks, read.grabList.tasks);
    if (!tasksRead) return false;
    if (proxy == file.end() || !proxy->is_object() ||
        !ReadBool(*proxy, "enabled", read.grabList.proxyOn) ||
        !ReadJsonString(*proxy, "count", read.grabList.proxyCount)) {
        return false;
    }
    if (const auto query = file.find("lastQuery"); query != file.end()) {
        if (!ReadQuery(*query, read.lastQuery.emplace())) return false;
    }
    // Files from before the e-mail and push settings have none: everything off.
    if (const auto notify = file.find("notify"); notify != file.end()) {
        if (!NotifyFromJson(*notify, read.notify)) return false;
    }
    state = std::move(read);
    return true;
}

LoadedState LoadStateFile(const std::string& path) {
    LoadedState loaded;
    const PrivateFileRead read = ReadPrivateFile(path);
    switch (read.outcome) {
        case PrivateFileRead::Outcome::kMissing:
            return loaded;
        case PrivateFileRead::Outcome::kFailed:
            // Whatever is there may be whole; only this program cannot read it now. Saving
            // over it would lose the list for good.
            loaded.mayWrite = false;
            loaded.message = "无法读取保存的抢票列表文件 " + path + "（" +
                             ReadFailureReason(read.error) +
                             "）。该文件保持原样，本次从空列表开始，且不保存抢票列表的更改。";
            return loaded;
        case PrivateFileRead::Outcome::kRead:
            if (StateFromJson(read.text, loaded.state)) return loaded;
            break;
    }
    const std::string aside = path + ".damaged";
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    // A damaged file that stays in its place is kept from being saved over, like one that
    // cannot be read.
    loaded.mayWrite = !error;
    loaded.message = error ? "保存的抢票列表文件 " + path +
                                 " 已损坏且无法移开，本次从空列表开始，且不保存抢票列表的更改。"
                           : "保存的抢票列表文件已损坏，已移到 " + aside + "，本次从空列表开始。";
    return loaded;
}

bool SaveStateFile(const std::string& path, const SavedWindowState& state) {
    return ReplacePrivateFile(path, StateToJson(state));
}

}  // namespace railgrab
