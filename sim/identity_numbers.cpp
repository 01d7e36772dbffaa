/*
 * Builds and validates 18-character identity numbers, with both directions sharing one checksum
 * function so that they cannot disagree.
 */
#include "identity_numbers.h"

namespace railsim {

char IdentityCheckCharacter(const std::string& first17) {
    static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static constexpr char kChecks[] = "10X98765432";
    int sum = 0;
    for (int i = 0; i < 17 && i < static_cast<int>(first17.size()); ++i) {
        sum += (first17[i] - '0') * kWeights[i];
    }
    // The remainder, 0 to 10, picks the character: a sum of 192 leaves 5 and gives '7', while a
    // remainder of 2 gives 'X'.
    return kChecks[sum % 11];
}

std::string MakeIdentityNumber(const std::string& region, const std::string& birthDate,
                               const std::string& sequence) {
    const std::string first17 = region + birthDate + sequence;
    return first17 + IdentityCheckCharacter(first17);
}

bool IsValidIdentityNumber(const std::string& idNo) {
    if (idNo.size() != 18) return false;
    // Digits are checked first, since other characters could make the sum negative and the table
    // index with it.
    for (int i = 0; i < 17; ++i) {
        if (idNo[i] < '0' || idNo[i] > '9') return false;
    }
    return IdentityCheckCharacter(idNo.substr(0, 17)) == idNo[17];
}

}  // namespace railsim
