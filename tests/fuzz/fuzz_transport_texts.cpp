// libFuzzer target for the text operations of the transport (cookie merging, Set-Cookie extraction,
// UTF-8 validation, URL encoding, cutting, pattern matching, train date), with their invariants.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "transport/cookies.h"
#include "transport/date_time.h"
#include "transport/pattern_matcher.h"
#include "transport/text.h"
#include "transport/web_request.h"

using namespace railgrab;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Contains(std::string_view hay, std::string_view needle) {
    return hay.find(needle) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int op = data[0] % 8;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // The input after the selector is cut into up to three parts at bytes 0x01.
    std::vector<std::string> parts = SplitText(rest, "\x01");
    parts.resize(3);
    const std::string& a = parts[0];
    const std::string& b = parts[1];
    const std::string& c = parts[2];

    switch (op) {
        case 0: {  // MergeCookies: no space but those of "; ", no deleted item, no repeated item
            std::string cookies = a;
            const std::string merged = MergeCookies(cookies, b);
            Check(merged == cookies);
            Check(!Contains(merged, "\xE3\x80\x80"));
            for (std::size_t i = 0; i < merged.size(); ++i) {
                if (merged[i] == ' ') Check(i > 0 && merged[i - 1] == ';');
            }
            const std::vector<std::string> items = SplitText(merged, "; ");
            for (std::size_t i = 0; i < items.size(); ++i) {
                const std::string& item = items[i];
                Check(item.size() < 8 || item.compare(item.size() - 8, 8, "=deleted") != 0);
                for (std::size_t j = 0; j < i; ++j) Check(items[j] != item);
            }
            break;
        }
        case 1: {  // Set-Cookie extraction never throws and yields a text MergeCookies takes
            const std::string list = CookieListFromHeaderLines(SplitText(rest, "\r\n"));
            std::string cookies = a;
            MergeCookies(cookies, list);
            break;
        }
        case 2: {  // Utf8ToLocal: valid UTF-8 (a fixed point), no NUL, never longer
            const std::string text = Utf8ToLocal(rest);
            Check(text.size() <= rest.size());
            Check(text.find('\0') == std::string::npos);
            Check(Utf8ToLocal(text) == text);
            break;
        }
        case 3: {  // UrlEncode: only unreserved bytes and %XX, both code pages
            for (const bool utf8 : {true, false}) {
                const std::string encoded = UrlEncode(rest, true, utf8);
                for (const char ch : encoded) {
                    const bool ok = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') ||
                                    (ch >= 'a' && ch <= 'z') || ch == '-' || ch == '.' || ch == '%';
                    Check(ok);
                }
            }
            Check(UrlEncode(rest, true, true).size() <= 3 * rest.size());
            break;
        }
        case 4: {  // The cutting operations give pieces of the text
            const std::string between = TextBetween(a, b, c, data[0] % 5, data[0] & 0x80);
            Check(between.size() <= a.size());
            if (!between.empty()) Check(Contains(a, between));
            const std::string left = TextLeftOf(a, b);
            Check(a.compare(0, left.size(), left) == 0);
            const std::string right = TextRightOf(a, b);
            Check(right.size() <= a.size() &&
                  a.compare(a.size() - right.size(), right.size(), right) == 0);
            break;
        }
        case 5: {  // Pattern matching: every match is a piece of the subject
            PatternMatcher m;
            if (a.size() > 64) break;  // keep patterns small so units stay fast
            const std::string subject = b.substr(0, 256);
            if (m.Execute(a, subject)) {
                for (int i = 1; i <= m.MatchCount(); ++i) {
                    const std::string whole = m.MatchText(i);
                    if (!whole.empty()) Check(Contains(subject, whole));
                    for (int j = 1; j <= 12; ++j) m.SubMatchText(i, j);
                }
            } else {
                Check(m.MatchCount() == 0);
            }
            break;
        }
        case 6: {  // Train date: empty or the fixed suffix at the end
            const std::string date = FormatQueueTrainDate(rest);
            static constexpr std::string_view kTail = "%C2%B4)";
            Check(date.empty() ||
                  (date.size() > kTail.size() &&
                   date.compare(date.size() - kTail.size(), kTail.size(), kTail) == 0));
            break;
        }
        case 7: {  // FormatDateTime with any fields and part
            if (rest.size() < 8) break;
            auto at = [&](int i) { return static_cast<int8_t>(rest[static_cast<std::size_t>(i)]); };
            DateTimeValue v{at(0) * 100 + at(1), at(2), at(3), at(4), at(5), at(6)};
            const std::string text =
                FormatDateTime(v, at(7) % 2 == 0 ? DateTimePart::kDate : DateTimePart::kTimeOfDay);
            if (v.year < 100) Check(text.empty());
            break;
        }
        default:
            break;
    }
    return 0;
}
