#include "service/answer_parsers.h"
#include "service/service_client.h"
#include "service/service_exchange.h"
#include "service/text_scan.h"

namespace railgrab {

StepResult ServiceClient::LoadPassengers(std::vector<PassengerRecord>& passengers) {
    // The passenger list is served only with the order page's token, so the page comes first.
    // Without a token in the page the list request is still sent; the service answers it with
    // a message.
    const WebAnswer page =
        PostForm(settings_, SessionCookies, "/otn/confirmPassenger/initDc", "_json_att=");
    if (!page.answered) return {StepOutcome::kNoAnswer, {}};
    const std::string token(ViewBetween(page.body, "globalRepeatSubmitToken = '", "'"));
    const WebAnswer answer =
        ExchangeText(settings_, SessionCookies,
                     ServiceRequest{"/otn/confirmPassenger/getPassengerDTOs",
                                    "POST",
                                    "_json_att=&REPEAT_SUBMIT_TOKEN=" + token,
                                    PassengerListHeaders(settings_.serviceBase),
                                    {}});
    if (!answer.answered) return {StepOutcome::kNoAnswer, {}};
    // The login page holds no passenger and no message: read as it is, it would pass for an
    // account without passengers.
    if (LandedOnLoginPage(page) || LandedOnLoginPage(answer))
        return {StepOutcome::kNotLoggedIn, {}};
    return ParsePassengers(answer.body, passengers);
}

}  // namespace railgrab
