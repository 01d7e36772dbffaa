#pragma once
// Resident identity numbers with a valid check digit, so that the passengers of a scenario
// look like the real thing to anything that validates them.

#include <string>

namespace railsim {

// The ISO 7064 MOD 11-2 check character ('0'-'9' or 'X') of the first 17 digits.
char IdentityCheckCharacter(const std::string& first17);
// 6-digit region, "yyyyMMdd" birth date and 3-digit sequence (odd: male) plus the check.
std::string MakeIdentityNumber(const std::string& region, const std::string& birthDate,
                               const std::string& sequence);
bool IsValidIdentityNumber(const std::string& idNo);

}  // namespace railsim
