#pragma once

#include <string>

#include "ui/saved_state.h"

namespace railgrab {

// The program's folder in $XDG_CONFIG_HOME, or in ~/.config when that is not set:
// railgrab/. It holds the kept state and the lock of the running program.
std::string StateFolderPath();

// The file that keeps the window's state between runs: state.json in StateFolderPath().
// It holds passengers' names and ID numbers, so only its owner may read it (see
// private_file.h).
std::string StateFilePath();

// The kept state as the file holds it (UTF-8 JSON, format 2: each task as task_json.h
// writes it), and back. StateFromJson also reads format 1 files (each task as its row's
// cells, format1_task.h) and converts them; it returns false, leaving `state` as it was, for
// a text that is not JSON or not in either shape.
std::string StateToJson(const SavedWindowState& state);
bool StateFromJson(const std::string& text, SavedWindowState& state);

struct LoadedState {
    SavedWindowState state;
    // Empty, or a Chinese message for the user: the file was damaged and has been moved
    // aside, or could not be read at all; the program starts from an empty list.
    std::string message;
    // False when something is at `path` that could not be read (no permission, an I/O
    // error): it stays where it is, and this run must not write over it.
    bool mayWrite = true;
};

// Reads the file at `path`, tightening its mode and its folder's (private_file.h). No file is
// an empty state. A damaged file is renamed to `path` + ".damaged" (replacing an older one)
// so that the next save does not overwrite what the user may want to look at. A file that
// cannot be read is not damaged: it is left as it is, and `mayWrite` is false. Never throws.
LoadedState LoadStateFile(const std::string& path);

// Replaces the file at `path` with the state, whole and durably (ReplacePrivateFile): a crash
// or a power cut leaves the old file or the new one. False when it cannot be written.
bool SaveStateFile(const std::string& path, const SavedWindowState& state);

}  // namespace railgrab
