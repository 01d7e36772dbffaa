#pragma once
// Opaque tokens the service hands out (secretStr, the remaining-ticket token, page tokens).
// Ticket tokens carry their train, date and issue time and are signed, so the service needs
// no table of the millions a grab run makes and can still tell a stale or forged one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace railsim {

std::string RandomBytes(std::size_t n);
std::string RandomHex(std::size_t digits, bool upperCase);
std::string RandomDigits(std::size_t digits);

std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);  // ignores line breaks

// Percent-encodes '+', '/', '=' and line breaks of base64 text; with `lineBreaks` a %0A
// follows every 76 characters, as the service writes secretStr.
std::string UrlEncodeBase64(std::string_view base64, bool lineBreaks);
// Form and query decoding: %XX and, when `plusIsSpace`, '+' as a space.
std::string PercentDecode(std::string_view text, bool plusIsSpace);

struct TicketClaims {
    std::string kind;  // "secret" or "left"
    std::string trainCode;
    std::string date;  // "yyyy-MM-dd"
    long long issuedMs = 0;
    // Drawn once per query entry and shared by its secretStr and remaining-ticket token, so the
    // order page, knowing only the secretStr, can hand back the very token the entry showed.
    std::string salt;
};

class TokenSigner {
  public:
    TokenSigner();  // a fresh random key: tokens of an earlier scenario no longer verify

    // Plain base64 text; `padTo` raw bytes make secretStr as long as the service's. The same
    // claims always give the same text.
    std::string Issue(const TicketClaims& claims, std::size_t padTo) const;
    // The claims of a token this signer issued, or nullopt for anything else.
    std::optional<TicketClaims> Verify(std::string_view base64) const;

  private:
    std::string key_;
};

long long NowMs();

}  // namespace railsim
