#pragma once

#include <string_view>
#include <utility>

namespace railgrab {

// An open file descriptor, closed when it goes. Moving it hands the descriptor on.
class OpenFile {
  public:
    OpenFile() = default;
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile();
    OpenFile(OpenFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OpenFile& operator=(OpenFile&& other) noexcept;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes now, so that a failing close (a late write error) is seen.
    bool Close();

  private:
    int fd_ = -1;
};

// Writes the whole of `text` to `fd`, going on after interrupted or partial writes. False
// when a write fails.
bool WriteAll(int fd, std::string_view text);

}  // namespace railgrab
