#include "service/answer_members.h"
#include "service/answer_parsers.h"
#include "service/service_client.h"
#include "service/service_exchange.h"
#include "transport/text.h"

namespace railgrab {

std::string ServiceClient::GetCaptchaImage() {
    // The login page is fetched only for the session cookies it hands out; the picture is
    // sent even when that fails.
    SendServiceRequest(settings_, SessionCookies,
                       ServiceRequest{"/otn/login/init", {}, {}, PageHeaders(), {}});
    // The number at the end is fixed: the service only wants the query to differ from the
    // browser's cached picture, not from the previous fetch.
    return SendServiceRequest(
               settings_, SessionCookies,
               ServiceRequest{
                   "/otn/passcodeNew/getPassCodeNew?module=login&rand=sjrand&0.18218983666535804",
                   {},
                   {},
                   CaptchaHeaders(settings_.serviceBase),
                   {}})
        .body;
}

StepResult ServiceClient::Login(const std::string& userName, const std::string& password,
                                const std::string& answer) {
    const WebAnswer check =
        PostForm(settings_, SessionCookies, "/otn/passcodeNew/checkRandCodeAnsyn",
                 "randCode=" + answer + "&rand=sjrand");
    if (!check.answered) return {StepOutcome::kNoAnswer, {}};
    if (!MemberTextStartsWith(check.body, "msg", "TRUE")) return {StepOutcome::kBadCaptcha, {}};
    // The account and password may hold "&", "+" or non-ASCII characters; encoded, they reach
    // the service unchanged.
    const WebAnswer login = PostForm(settings_, SessionCookies, "/otn/login/loginAysnSuggest",
                                     "loginUserDTO.user_name=" + UrlEncode(userName, true, true) +
                                         "&userDTO.password=" + UrlEncode(password, true, true) +
                                         "&randCode=" + answer);
    if (!login.answered) return {StepOutcome::kNoAnswer, {}};
    if (!MemberTextStartsWith(login.body, "loginCheck", "Y")) {
        return StepRefused(ServiceMessage(login.body));
    }
    // This step only collects the login cookie; the login stands whatever it answers, but
    // without an answer that cookie never came.
    if (!PostForm(settings_, SessionCookies, "/otn/login/userLogin", "_json_att=").answered) {
        return {StepOutcome::kNoAnswer, {}};
    }
    ++logins_;
    return StepOk();
}

}  // namespace railgrab
