#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace railgrab {

// A cookie text shared between threads. The text is only reachable through these calls,
// each of which holds the lock for its own duration and never across an exchange.
class SharedCookies {
  public:
    SharedCookies() = default;
    explicit SharedCookies(std::string text) : text_(std::move(text)) {}
    SharedCookies(const SharedCookies&) = delete;
    SharedCookies& operator=(const SharedCookies&) = delete;

    // A copy of the current text.
    std::string Read() const;
    // Replaces the whole text.
    void Replace(std::string text);
    // MergeCookies(text, list) under the lock; returns the merged text.
    std::string Merge(std::string list);

  private:
    mutable std::mutex mutex_;
    std::string text_;
    // A text that merging an empty list left unchanged (MergeCookies is a pure function of
    // its two texts).
    std::optional<std::string> unchangedByEmptyMerge_;
};

}  // namespace railgrab
