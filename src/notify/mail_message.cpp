#include "notify/mail_message.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <random>

#include "transport/date_time.h"

namespace railgrab {
namespace {

// "=?UTF-8?B?" and "?=" around the base64 text; RFC 2047 allows 75 characters per word.
constexpr std::size_t kWordFrame = 12;
constexpr std::size_t kMaxWordLength = 75;
// The most bytes whose base64 fits in one word: 4 characters per 3 bytes.
constexpr std::size_t kMaxWordBytes = (kMaxWordLength - kWordFrame) / 4 * 3;
constexpr std::size_t kBodyLineBytes = 57;  // 76 base64 characters

std::string Base64(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

bool StaysPlain(std::string_view text) {
    if (text.find("=?") != std::string_view::npos) return false;
    for (const char c : text) {
        if (c < 0x20 || c > 0x7e) return false;
    }
    return true;
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string MailAddress(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n' || c == '<' || c == '>'; });
    return text;
}

std::string EncodedHeaderValue(std::string_view text) {
    if (StaysPlain(text)) return std::string(text);
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.size(), start + kMaxWordBytes);
        // A character's bytes stay in one word, as RFC 2047 demands.
        while (end < text.size() && end > start + 1 && IsContinuationByte(text[end])) --end;
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(text.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

std::string MailDate(std::chrono::system_clock::time_point when) {
    const ChinaTime china = ToChinaTime(when);
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%s, %02u %s %04d %02d:%02d:%02d +0800",
                  WeekdayName(china.weekday), static_cast<unsigned>(china.date.day()),
                  MonthName(china.date.month()), static_cast<int>(china.date.year()),
                  static_cast<int>(china.timeOfDay.hours().count()),
                  static_cast<int>(china.timeOfDay.minutes().count()),
                  static_cast<int>(china.timeOfDay.seconds().count()));
    return text.data();
}

std::string NewMessageId(std::string_view domain, std::chrono::system_clock::time_point when) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::array<char, 48> unique{};
    std::snprintf(unique.data(), unique.size(), "%016llx.%lld",
                  static_cast<unsigned long long>(random()),
                  static_cast<long long>(
                      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch())
                          .count()));
    return "<" + std::string(unique.data()) + "@" +
           std::string(domain.empty() ? "railgrab.localdomain" : domain) + ">";
}

std::string MailText(const std::string& from, const std::string& to, const NotifyMessage& message,
                     std::chrono::system_clock::time_point when) {
    const std::size_t at = from.rfind('@');
    const std::string_view domain =
        at == std::string::npos ? std::string_view() : std::string_view(from).substr(at + 1);
    std::string text = "From: railgrab <" + MailAddress(from) + ">\r\n";
    text += "To: <" + MailAddress(to) + ">\r\n";
    text += "Subject: " + EncodedHeaderValue(message.title) + "\r\n";
    text += "Date: " + MailDate(when) + "\r\n";
    text += "Message-ID: " + NewMessageId(domain, when) + "\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: base64\r\n";
    text += "\r\n";
    // Base64 keeps every line short and every byte safe, whatever the server's 8-bit support.
    const std::string_view body = message.body;
    for (std::size_t start = 0; start < body.size(); start += kBodyLineBytes) {
        text += Base64(body.substr(start, kBodyLineBytes)) + "\r\n";
    }
    return text;
}

}  // namespace railgrab
