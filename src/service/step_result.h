#pragma once

#include <string>
#include <string_view>

namespace railgrab {

// What a step that got no answer (no connection, a time-out, a body cut short or too long) is
// called where it is shown: the service may or may not have seen the request.
inline constexpr const char* kNetworkFailure = "网络错误，请稍后重试";
// What a step is called when the service no longer knows the login (checkUser's
// {"flag":false}, the service's own message of that text, or a redirect to its login page).
inline constexpr const char* kNotLoggedIn = "用户未登录";

// How one step of the service went. Callers decide on this, never on a text.
enum class StepOutcome {
    kOk,           // the step did what it asks for
    kNoResult,     // the service answered and has nothing to list or to find
    kRefused,      // the service said no; `message` holds its reason
    kBusy,         // the service turned a query away for too many queries from one address
    kNotLoggedIn,  // the service no longer knows the login: only a new login helps
    kBadCaptcha,   // the login's captcha answer was wrong: a new picture is needed
    kNotSent,      // nothing went out (a proxy worker whose proxy entry does not exist)
    kNoAnswer,     // no answer arrived: the service may or may not have seen the request
    kUnreadable,   // an answer arrived that is neither a success nor a refusal
};

// The outcome of a step and, for a refusal, the service's message. A refusal that gives no
// reason carries an empty message, or the step's own words for it where the step says so.
struct StepResult {
    StepOutcome outcome = StepOutcome::kOk;
    std::string message;

    bool Ok() const { return outcome == StepOutcome::kOk; }
    friend bool operator==(const StepResult&, const StepResult&) = default;
};

inline StepResult StepOk() {
    return {StepOutcome::kOk, {}};
}
// A refusal with the service's message. The service also says that it no longer knows the
// login through a message of kNotLoggedIn's text: that refusal is kNotLoggedIn.
StepResult StepRefused(std::string message);

// What a failed step is called where it is shown or logged: the refusal's message,
// kNetworkFailure's text without an answer, kNotLoggedIn's text, and `unreadable` for an
// answer that could not be read. Empty for the other outcomes.
std::string FailureText(const StepResult& result, std::string_view unreadable = {});

}  // namespace railgrab
