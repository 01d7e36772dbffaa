#include "transport/cookies.h"

#include <algorithm>
#include <vector>

#include "transport/shared_cookies.h"
#include "transport/text.h"

namespace railgrab {
namespace {

// Removes every ASCII space and every full-width space (U+3000, bytes E3 80 80), wherever it
// stands. A full-width space that only forms once another is taken out (possible in invalid
// UTF-8 such as E3 E3 80 80 80 80) goes as well, so the result never holds one.
void RemoveSpaces(std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == ' ') continue;
        out.push_back(c);
        const std::size_t n = out.size();
        if (n >= 3 && out.compare(n - 3, 3, "\xE3\x80\x80") == 0) out.resize(n - 3);
    }
    text.swap(out);
}

bool IsDeleted(const std::string& item) {
    static constexpr std::string_view kDeleted = "=deleted";
    return item.size() >= kDeleted.size() &&
           std::string_view(item).substr(item.size() - kDeleted.size()) == kDeleted;
}

}  // namespace

std::string CookieName(std::string_view item) {
    const std::size_t eq = item.find('=');
    return TrimText(eq == std::string_view::npos ? item : item.substr(0, eq));
}

std::string MergeCookies(std::string& cookies, std::string list) {
    // A cookie text never holds a meaningful space; without them, names compare as they are.
    RemoveSpaces(cookies);
    RemoveSpaces(list);

    // What the service just set wins over what was kept: its items first (duplicates
    // included), then each kept item whose name it did not set.
    std::vector<std::string> result = SplitText(list, ";");
    std::vector<std::string> names;
    names.reserve(result.size());
    for (const auto& item : result) names.push_back(CookieName(item));
    for (auto& item : SplitText(cookies, ";")) {
        std::string name = CookieName(item);
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        names.push_back(std::move(name));
        result.push_back(std::move(item));
    }

    // A "=deleted" item is how the service drops a cookie: it is never sent back.
    std::string joined;
    for (const auto& item : result) {
        if (IsDeleted(item)) continue;
        joined += item;
        joined += "; ";
    }
    if (joined.size() >= 2) joined.resize(joined.size() - 2);

    // The service may set one item twice in one answer; it is sent once.
    std::vector<std::string> kept;
    for (auto& item : SplitText(joined, "; ")) {
        if (std::find(kept.begin(), kept.end(), item) == kept.end())
            kept.push_back(std::move(item));
    }
    std::string merged;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i) merged += "; ";
        merged += kept[i];
    }

    cookies = merged;
    return merged;
}

std::string SharedCookies::Read() const {
    std::lock_guard lock(mutex_);
    return text_;
}

void SharedCookies::Replace(std::string text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
}

std::string SharedCookies::Merge(std::string list) {
    std::lock_guard lock(mutex_);
    if (!list.empty()) return MergeCookies(text_, std::move(list));
    // Most answers set no cookie, and merging nothing into a text that such a merge already
    // left as it was leaves it as it is again: every poll of every worker takes this path,
    // under the lock they all share.
    if (text_ == unchangedByEmptyMerge_) return text_;
    const std::string before = text_;
    std::string merged = MergeCookies(text_, std::move(list));
    if (merged == before) unchangedByEmptyMerge_ = merged;
    return merged;
}

}  // namespace railgrab
