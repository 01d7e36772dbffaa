/*
 * Builds refusals and turns failed step results into text to show.
 */
#include "service/step_result.h"

#include <utility>

namespace railgrab {

StepResult StepRefused(std::string message) {
    // A refusal whose text equals kNotLoggedIn becomes that outcome, so callers can test the
    // outcome alone. This must be decided before the message is moved below.
    const StepOutcome outcome =
        message == kNotLoggedIn ? StepOutcome::kNotLoggedIn : StepOutcome::kRefused;
    return {outcome, std::move(message)};
}

std::string FailureText(const StepResult& result, std::string_view unreadable) {
    switch (result.outcome) {
        case StepOutcome::kRefused:
            return result.message;
        case StepOutcome::kNotLoggedIn:
            return kNotLoggedIn;
        case StepOutcome::kNoAnswer:
            return kNetworkFailure;
        case StepOutcome::kUnreadable:
            return std::string(unreadable);
        case StepOutcome::kOk:
        case StepOutcome::kNoResult:
        case StepOutcome::kBusy:
        case StepOutcome::kBadCaptcha:
        case StepOutcome::kNotSent:
            // These outcomes have no text here: the caller gets an empty string and has to handle
            // them itself.
            break;
    }
    return {};
}

}  // namespace railgrab
