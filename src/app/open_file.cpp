/*
 * Owns a file descriptor, with -1 meaning none, and writes text to one in full.
 */
#include "app/open_file.h"

#include <unistd.h>

#include <cerrno>

namespace railgrab {

OpenFile::~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool OpenFile::Close() {
    // The descriptor is given up before the result is known, so the destructor does not close it
    // again even after a failure.
    return ::close(std::exchange(fd_, -1)) == 0;
}

bool WriteAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace railgrab
