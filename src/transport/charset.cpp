#include "transport/charset.h"

#include <iconv.h>

#include <cerrno>
#include <optional>

namespace railgrab {
namespace {

// One iconv conversion, closed when it goes.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (Valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of `in` as it can, appending to `out`, and returns how many bytes of
    // `in` it used: it stops before a sequence that it cannot convert or that is cut off.
    std::size_t Append(std::string_view in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // no shift state left from before
        char* src = const_cast<char*>(in.data());        // iconv's interface is not const-correct
        std::size_t srcLeft = in.size();
        while (srcLeft > 0) {
            const std::size_t used = out.size();
            out.resize(used + srcLeft * 2 + 16);  // room enough: GBK's two bytes become three
            char* dst = out.data() + used;
            std::size_t dstLeft = out.size() - used;
            const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.resize(out.size() - dstLeft);
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) break;
        }
        return in.size() - srcLeft;
    }

  private:
    iconv_t cd_;
};

}  // namespace

std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b1 < lo || b1 > hi) return 0;
    for (std::size_t k = 2; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < 0x80 || b > 0xBF) return 0;
    }
    return len;
}

std::string Utf8ToGbk(std::string_view utf8) {
    std::optional<Converter> converter(std::in_place, "CP936", "UTF-8");
    if (!converter->Valid()) converter.emplace("GBK", "UTF-8");
    if (!converter->Valid()) return std::string(utf8);
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        if (Utf8SequenceLength(utf8, i) == 0) {
            out.push_back('?');
            ++i;
            continue;
        }
        // A run of valid characters goes to the converter at once; a character GBK cannot
        // hold stops it and stands as one "?".
        std::size_t end = i;
        while (end < utf8.size()) {
            const std::size_t len = Utf8SequenceLength(utf8, end);
            if (len == 0) break;
            end += len;
        }
        while (i < end) {
            i += converter->Append(utf8.substr(i, end - i), out);
            if (i == end) break;
            out.push_back('?');
            i += Utf8SequenceLength(utf8, i);
        }
    }
    return out;
}

std::string GbkToUtf8(std::string_view gbk) {
    Converter converter("UTF-8", "GBK");
    if (!converter.Valid()) return {};
    std::string out;
    out.reserve(gbk.size() * 3 / 2 + 16);
    while (!gbk.empty()) {
        gbk.remove_prefix(converter.Append(gbk, out));
        if (gbk.empty()) break;
        // An invalid or cut-off sequence: mark it and go on after its first byte.
        out.push_back('?');
        gbk.remove_prefix(1);
    }
    return out;
}

}  // namespace railgrab
