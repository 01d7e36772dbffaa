#pragma once

#include <string>

#include "ui/saved_state.h"

namespace railgrab {

// The file that keeps the window's state between runs: railgrab/state.json in
// $XDG_CONFIG_HOME, or in ~/.config when that is not set.
std::string StateFilePath();

// The kept state as the file holds it (UTF-8 JSON), and back. StateFromJson returns false,
// leaving `state` as it was, for a text that is not JSON or not in the file's shape.
std::string StateToJson(const SavedWindowState& state);
bool StateFromJson(const std::string& text, SavedWindowState& state);

struct LoadedState {
    SavedWindowState state;
    // Empty, or a Chinese message for the user: the file was damaged and has been moved
    // aside, and the program starts from an empty list.
    std::string message;
};

// Reads the file at `path`. No file is an empty state. A damaged file is renamed to
// `path` + ".damaged" (replacing an older one) so that the next save does not overwrite
// what the user may want to look at; never throws.
LoadedState LoadStateFile(const std::string& path);

// Writes the state to `path` through a temporary file and a rename, so a crash in the
// middle leaves the old file whole; creates the folder. False when it cannot be written.
bool SaveStateFile(const std::string& path, const SavedWindowState& state);

}  // namespace railgrab
