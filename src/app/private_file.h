#pragma once

#include <string>

#include "app/open_file.h"

namespace railgrab {

// Files that hold a person's data (passengers' names and ID numbers): only their owner may
// read them. Their folder is 0700 and each file 0600, and looser modes found on them are
// tightened.

// Makes `folder`, with any missing parents, each 0700, and tightens an existing `folder` (not
// its parents, which are the user's) to 0700. False when it is not a folder afterwards.
bool MakePrivateFolder(const std::string& folder);

// What reading a private file found.
struct PrivateFileRead {
    enum class Outcome {
        kRead,     // `text` holds the whole file
        kMissing,  // there is nothing at the path
        kFailed,   // something is there but could not be read: `error` is the errno
    };
    Outcome outcome = Outcome::kMissing;
    std::string text;
    int error = 0;
};

// Reads the whole file at `path`, tightening the file to 0600 and its folder to 0700 on the
// way. A link that leads nowhere is something that could not be read, not a missing file.
PrivateFileRead ReadPrivateFile(const std::string& path);

// Replaces the file at `path` with `text` so that a crash or a power cut at any moment leaves
// the old file or the new one whole: the text goes into a temporary file of its own in the
// same folder (a unique name, mode 0600), which is flushed to the disk, renamed over `path`,
// and then the folder is flushed too. Makes the folder as MakePrivateFolder does. False when a
// step fails; the temporary file is removed then.
bool ReplacePrivateFile(const std::string& path, const std::string& text);

// Opens the file at `path` for appending (a log), making it 0600 when it is new and tightening
// a looser one; its folder is made as MakePrivateFolder does. An invalid file when the folder
// or the file cannot be made or opened, or when `path` is a symbolic link.
OpenFile OpenPrivateFileToAppend(const std::string& path);

}  // namespace railgrab
