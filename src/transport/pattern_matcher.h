#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace railgrab {

// Regular expressions with JavaScript syntax (\uXXXX escapes, lazy quantifiers, "." not
// matching line breaks), always global and case-sensitive. One instance per caller and thread.
class PatternMatcher {
  public:
    // Runs `pattern` over `text`, keeping every match. False when the pattern does not compile.
    // The search for one match has a bounded amount of work: where a match would need more,
    // the search ends there, keeps the matches before it and sets LimitReached().
    bool Execute(std::string_view pattern, std::string_view text);
    bool LimitReached() const { return limitReached_; }
    int MatchCount() const;
    // Match i and group j count from 1; out of range gives the empty text.
    std::string MatchText(int i) const;
    std::string SubMatchText(int i, int j) const;

  private:
    struct Match {
        std::string whole;
        std::vector<std::string> groups;
    };
    std::vector<Match> matches_;
    bool limitReached_ = false;
};

}  // namespace railgrab
