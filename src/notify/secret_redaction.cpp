#include "notify/secret_redaction.h"

#include <vector>

namespace railgrab {
namespace {

constexpr const char* kHidden = "***";
// Shorter pieces of a URL ("/", "api") name no secret and would blot out ordinary words.
constexpr std::size_t kShortestSecretPiece = 6;

void Hide(std::string& text, const std::string& secret) {
    if (secret.empty()) return;
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + 3)) {
        text.replace(at, secret.size(), kHidden);
    }
}

// The URL's path after its host, and the path's last segment.
std::vector<std::string> UrlSecretPieces(const std::string& url) {
    std::vector<std::string> pieces;
    const std::size_t scheme = url.find("://");
    const std::size_t pathStart = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (pathStart == std::string::npos) return pieces;
    pieces.push_back(url.substr(pathStart));
    const std::string path = url.substr(pathStart);
    const std::size_t lastSlash = path.find_last_of('/', path.size() - 1);
    std::string last = path.substr(lastSlash + 1);
    if (const std::size_t query = last.find('?'); query != std::string::npos) last.resize(query);
    pieces.push_back(last);
    return pieces;
}

}  // namespace

std::string WithoutSecrets(std::string text, const NotifySettings& settings) {
    // The whole URL first, so that its pieces do not leave the host behind half hidden.
    Hide(text, settings.push.url);
    for (const std::string& piece : UrlSecretPieces(settings.push.url)) {
        if (piece.size() >= kShortestSecretPiece) Hide(text, piece);
    }
    Hide(text, settings.mail.password);
    return text;
}

}  // namespace railgrab
