/*
 * Plays the receiving end of several push services and keeps what arrives for later inspection.
 * Take splits the path into a kind and a name, reads title and text the way that kind sends them,
 * and answers in its style. Accepted pushes are appended to one list under a mutex, which Received
 * copies and Clear empties; refused ones leave no record. The decoding helpers turn form fields
 * and encoded title headers into plain text before they are stored.
 */
#include "push_inbox.h"

#include <openssl/evp.h>

#include <map>

#include "tokens.h"

namespace railsim {
namespace {

using nlohmann::json;

constexpr const char* kPrefix = "/push/";
constexpr const char* kJsonType = "application/json;charset=UTF-8";

// Returns an empty string for anything it cannot decode, which callers cannot tell from an empty
// payload. The length must be a multiple of four.
std::string Base64Decode(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) return {};
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return {};
    // EVP_DecodeBlock counts the bytes that the padding stands for.
    std::size_t padding = 0;
    // Each '=' at the end stands for one byte that is not data: "SGk=" decodes to 3 bytes and is
    // cut to "Hi", and "QQ==" is cut to "A".
    if (text.back() == '=') ++padding;
    if (text[text.size() - 2] == '=') ++padding;
    out.resize(static_cast<std::size_t>(n) - padding);
    return out;
}

// Splits at '&' and '=' before decoding, so an encoded %26 inside a value does not end the field.
// A piece without '=' is dropped, and emplace keeps the first of two fields with the same name.
std::map<std::string, std::string> FormFields(const std::string& body) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop; an empty body gives one empty
    // piece that is dropped.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        if (eq != std::string::npos) {
            fields.emplace(PercentDecode(pair.substr(0, eq), true),
                           PercentDecode(pair.substr(eq + 1), true));
        }
        start = end + 1;
    }
    return fields;
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The length test comes first because the subtraction after it would wrap around for a shorter
    // text.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string DecodeHeaderWords(const std::string& value) {
    std::string out;
    std::size_t pos = 0;
    bool lastWasWord = false;
    while (pos < value.size()) {
        const std::size_t start = value.find("=?", pos);
        const std::string between =
            value.substr(pos, start == std::string::npos ? std::string::npos : start - pos);
        // White space between two encoded words is not part of the text.
        const bool onlySpace = between.find_first_not_of(" \t\r\n") == std::string::npos;
        if (start == std::string::npos) {
            out += between;
            break;
        }
        // Two encoded words holding "Hi" and "A" with a space between them give "HiA", while the
        // space between plain text and a word is kept.
        if (!(lastWasWord && onlySpace)) out += between;
        const std::size_t end = value.find("?=", start + 2);
        const std::string prefix = "=?UTF-8?B?";
        // Only the header's character is raised to upper case, so "=?utf-8?b?" matches too. The
        // size test keeps std::equal from reading past the end of the value.
        const bool utf8B = value.size() > start + prefix.size() &&
                           std::equal(prefix.begin(), prefix.end(), value.begin() + start,
                                      [](char a, char b) { return std::toupper(a) == b; });
        std::string decoded;
        // The closing mark must lie beyond the prefix with at least one character between, which
        // also keeps the length below from wrapping.
        if (utf8B && end != std::string::npos && end > start + prefix.size()) {
            decoded =
                Base64Decode(value.substr(start + prefix.size(), end - start - prefix.size()));
        }
        // An unreadable word, such as one in another charset, is kept by copying just its "=?" and
        // scanning on from there. Moving ahead two characters also ensures that the loop ends.
        if (decoded.empty()) {
            out += value.substr(start, 2);
            pos = start + 2;
            lastWasWord = false;
            continue;
        }
        out += decoded;
        pos = end + 2;
        lastWasWord = true;
    }
    return out;
}

bool PushInbox::Serves(const std::string& path) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    return path.rfind(kPrefix, 0) == 0;
}

// Call this only for paths that Serves accepts, since the prefix is cut off by length without
// being compared again.
std::string PushInbox::Take(const httplib::Request& req, httplib::Response& res) {
    // Held for the whole call, so the id taken from the list's size and the record appended later
    // belong together.
    const std::lock_guard lock(mutex_);
    const std::string rest = req.path.substr(std::string(kPrefix).size());
    const std::size_t slash = rest.find('/');
    // For "/push/ntfy/a/b" the kind is "ntfy" and the name "a/b". Without a second slash the name
    // is empty, which none of the receivers accepts.
    const std::string kind = rest.substr(0, slash);
    const std::string name = slash == std::string::npos ? "" : rest.substr(slash + 1);
    json record = {{"kind", kind},
                   {"path", req.path},
                   {"contentType", req.get_header_value("Content-Type")},
                   {"raw", req.body}};
    if (req.method != "POST") {
        res.status = 405;
        res.set_content(json{{"error", "POST only"}}.dump(), kJsonType);
        return "push refused: not a POST";
    }
    if (kind == "ntfy" && !name.empty()) {
        const std::string header = req.get_header_value("Title");
        record["titleHeader"] = header;
        record["title"] = DecodeHeaderWords(header);
        record["body"] = req.body;
        // The first push gets "sim1", and numbering starts again after Clear. The replace handler
        // is needed because the body may not be valid UTF-8, on which dump would otherwise throw.
        res.set_content(json{{"id", "sim" + std::to_string(received_.size() + 1)},
                             {"event", "message"},
                             {"topic", name},
                             {"message", req.body}}
                            .dump(-1, ' ', false, json::error_handler_t::replace),
                        kJsonType);
    } else if (kind == "serverchan" && EndsWith(name, ".send") && name.size() > 5) {
        // The size test above requires a key before ".send", which is itself five characters long.
        // Missing form fields are recorded as empty texts.
        const std::map<std::string, std::string> form = FormFields(req.body);
        record["title"] = form.count("title") ? form.at("title") : "";
        record["body"] = form.count("desp") ? form.at("desp") : "";
        res.set_content(R"({"code":0,"message":"","data":{"pushid":"1","errno":0}})", kJsonType);
    } else if (kind == "json" && !name.empty()) {
        // With exceptions turned off, broken JSON gives a discarded value, which is not an object,
        // so one test refuses both bad syntax and arrays or plain values.
        const json body = json::parse(req.body, nullptr, false);
        if (!body.is_object()) {
            res.status = 400;
            res.set_content(json{{"error", "not a JSON object"}}.dump(), kJsonType);
            return "push refused: not JSON";
        }
        record["title"] = body.value("title", "");
        record["body"] = body.value("body", "");
        record["event"] = body.value("event", "");
        res.set_content(R"({"ok":true})", kJsonType);
    } else {
        res.status = 404;
        res.set_content(json{{"error", "no push receiver here"}}.dump(), kJsonType);
        return "push refused: unknown receiver";
    }
    received_.push_back(std::move(record));
    return "push received";
}

json PushInbox::Received() const {
    const std::lock_guard lock(mutex_);
    // The copy is made while the lock is held, so the caller can use it while further pushes
    // arrive.
    return received_;
}

void PushInbox::Clear() {
    const std::lock_guard lock(mutex_);
    received_.clear();
}

}  // namespace railsim
