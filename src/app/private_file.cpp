#include "app/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "app/open_file.h"

namespace railgrab {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kGroupAndOthers = 077;

std::string FolderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// Takes away what group and others may do; the owner's own bits are the owner's choice.
void TightenFolder(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        (info.st_mode & kGroupAndOthers) != 0) {
        ::chmod(folder.c_str(), info.st_mode & 07700);
    }
}

void TightenFile(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & kGroupAndOthers) != 0) {
        ::fchmod(fd, info.st_mode & 07700);
    }
}

// Makes `folder` and its missing parents, each 0700; folders that exist stay as they are.
bool MakeMissingFolders(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    const std::filesystem::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !MakeMissingFolders(parent)) return false;
    return ::mkdir(folder.c_str(), kFolderMode) == 0 || errno == EEXIST;
}

}  // namespace

bool MakePrivateFolder(const std::string& folder) {
    if (!MakeMissingFolders(folder)) return false;
    TightenFolder(folder);
    std::error_code error;
    return std::filesystem::is_directory(folder, error);
}

PrivateFileRead ReadPrivateFile(const std::string& path) {
    PrivateFileRead read;
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) {
        read.error = errno;
        struct stat link {};
        const bool nothingThere = read.error == ENOENT && ::lstat(path.c_str(), &link) != 0;
        read.outcome =
            nothingThere ? PrivateFileRead::Outcome::kMissing : PrivateFileRead::Outcome::kFailed;
        if (nothingThere) read.error = 0;
        return read;
    }
    TightenFolder(FolderOf(path));
    TightenFile(file.Get());
    char buffer[64 * 1024];
    while (true) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            read.error = errno;
            read.outcome = PrivateFileRead::Outcome::kFailed;
            read.text.clear();
            return read;
        }
        read.text.append(buffer, static_cast<std::size_t>(got));
    }
    read.outcome = PrivateFileRead::Outcome::kRead;
    return read;
}

bool ReplacePrivateFile(const std::string& path, const std::string& text) {
    const std::string folder = FolderOf(path);
    if (!MakePrivateFolder(folder)) return false;
    // A name of its own, so that two writers, or a file some earlier run left, never share it;
    // mkostemp makes it 0600 whatever the umask says.
    std::string temporary = path + ".XXXXXX";
    OpenFile file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!file.Valid()) return false;
    const bool written = WriteAll(file.Get(), text) && ::fsync(file.Get()) == 0 && file.Close();
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename is on the disk only once the folder is. A file system that cannot flush a
    // folder says EINVAL; its renames are as durable as it makes them.
    const OpenFile folderHandle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folderHandle.Valid() && (::fsync(folderHandle.Get()) == 0 || errno == EINVAL);
}

OpenFile OpenPrivateFileToAppend(const std::string& path) {
    if (!MakePrivateFolder(FolderOf(path))) return OpenFile();
    // O_NOFOLLOW: a link put in the file's place does not send the lines somewhere else.
    OpenFile file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.Valid()) TightenFile(file.Get());
    return file;
}

}  // namespace railgrab
