// Login, captcha, the user check and the passenger list.

#include "answers.h"
#include "ticket_office.h"

namespace railsim {
namespace {

std::string HtmlPage(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" "
           "content=\"text/html; charset=UTF-8\" />\n<title>" +
           title + "</title>\n</head>\n<body>\n" + body + "\n</body>\n</html>\n";
}

// "1990-01-01 00:00:00" from the birth date inside an identity number.
std::string BornDate(const std::string& idNo) {
    // The date sits at offset 6, so 19900708 becomes 1990-07-08. Any other length gets a fixed
    // date, which also keeps substr from throwing on a short string.
    if (idNo.size() != 18) return "1990-01-01 00:00:00";
    return idNo.substr(6, 4) + "-" + idNo.substr(10, 2) + "-" + idNo.substr(12, 2) + " 00:00:00";
}

// Numbers go out as strings, and the two positions differ in base: the second of five passengers
// has code "2", index_id "1" and recordCount "5".
OrderedJson PassengerJson(const Passenger& p, std::size_t index, std::size_t count) {
    OrderedJson j;
    j["code"] = std::to_string(index + 1);
    j["passenger_name"] = p.name;
    j["sex_code"] = p.sexCode;
    j["sex_name"] = p.sexCode == "F" ? "女" : "男";
    j["born_date"] = BornDate(p.idNo);
    j["country_code"] = "CN";
    j["passenger_id_type_code"] = p.idTypeCode;
    j["passenger_id_type_name"] = p.idTypeName;
    j["passenger_id_no"] = p.idNo;
    j["passenger_type"] = p.type;
    j["passenger_flag"] = "0";
    j["passenger_type_name"] = p.typeName;
    j["mobile_no"] = p.mobile;
    j["phone_no"] = "";
    j["email"] = "";
    j["address"] = "";
    j["postalcode"] = "";
    j["first_letter"] = "";
    j["recordCount"] = std::to_string(count);
    j["total_times"] = "99";
    j["index_id"] = std::to_string(index);
    j["gat_born_date"] = "";
    j["gat_valid_date_start"] = "";
    j["gat_valid_date_end"] = "";
    j["gat_version"] = "";
    return j;
}

}  // namespace

// A visitor who already has a session keeps it, along with its captcha and login state.
ServiceReply TicketOffice::LoginPage(const ServiceCall&, Session* session) {
    ServiceReply reply;
    if (session == nullptr) NewSession(reply);
    reply.contentType = kHtmlType;
    reply.body = HtmlPage("登录", "<div id=\"login\">请登录</div>");
    reply.outcome = "login page";
    return reply;
}

// Starts the captcha exchange. The challenge and its issue time stay in the session for
// CheckCaptcha, while the reply carries a copy of the challenge to be drawn later, so the body is
// left empty here. Asking for another picture also discards an answer that had already passed.
ServiceReply TicketOffice::CaptchaImage(const ServiceCall&, Session* session) {
    ServiceReply reply;
    // Pointing session at the new one gives a first request somewhere to keep its challenge.
    if (session == nullptr) session = &NewSession(reply);
    // A new picture voids the one before it.
    session->captcha = CaptchaState{NewCaptchaChallenge(scenario_.captchaRightTiles), now_, ""};
    reply.contentType = "image/jpeg";
    reply.captchaToDraw = session->captcha->challenge;
    reply.outcome = "captcha";
    return reply;
}

// A result of "0" means the answer was not judged, being malformed or too late; "1" means it was,
// and msg then says TRUE or FALSE.
ServiceReply TicketOffice::CheckCaptcha(const ServiceCall& call, Session* session) {
    ServiceReply reply;
    const auto answer = [&](const char* result, const char* msg, const char* outcome) {
        reply.body = Envelope(OrderedJson{{"result", result}, {"msg", msg}});
        reply.outcome = outcome;
        return reply;
    };
    const std::string randCode = Param(call, "randCode");
    if (randCode.empty() || Param(call, "rand") != "sjrand") {
        return answer("0", "", "captcha invalid");
    }
    // The captcha is tested for presence before its issue time is read. The limit is inclusive:
    // with captchaSeconds at 60, a picture exactly 60 s old still counts.
    if (session == nullptr || !session->captcha ||
        now_ - session->captcha->issued > std::chrono::seconds(scenario_.captchaSeconds)) {
        return answer("0", "EXPIRED", "captcha expired");
    }
    // An invalid answer leaves the picture in place for another try. A wrong one removes it, so
    // the next well-formed check reports EXPIRED until a new picture is fetched.
    switch (CheckCaptchaAnswer(randCode, session->captcha->challenge.rightTiles)) {
        case CaptchaVerdict::kInvalid:
            return answer("0", "", "captcha invalid");
        case CaptchaVerdict::kWrong:
            // One guess per picture: otherwise the 255 tile sets could simply be tried.
            session->captcha.reset();
            return answer("1", "FALSE", "captcha wrong");
        case CaptchaVerdict::kRight:
            // Stored as sent, because LoginSuggest compares the whole string and not the tiles it
            // selects.
            session->captcha->passedAnswer = randCode;
            return answer("1", "TRUE", "captcha right");
    }
    return reply;
}

// First of two login steps: it checks captcha, user and password in that order and sets
// passwordAccepted, which UserLogin later turns into loggedIn. A refusal changes nothing in the
// session, so after a mistyped password the same captcha answer can be sent again.
ServiceReply TicketOffice::LoginSuggest(const ServiceCall& call, Session* session) {
    ServiceReply reply;
    const auto refuse = [&](const char* message) {
        reply.body = Envelope(OrderedJson::object(), true, {message});
        reply.outcome = std::string("refused: ") + message;
        return reply;
    };
    // An empty passedAnswer means that no check has succeeded yet. It is tested separately because
    // an empty randCode would otherwise match it.
    if (session == nullptr || !session->captcha || session->captcha->passedAnswer.empty() ||
        session->captcha->passedAnswer != Param(call, "randCode")) {
        return refuse(text::kCaptchaNotChecked);
    }
    const Account* account = FindAccount(Param(call, "loginUserDTO.user_name"));
    if (account == nullptr) return refuse(text::kNoSuchUser);
    if (account->password != Param(call, "userDTO.password")) return refuse(text::kWrongPassword);
    // A successful login uses up the captcha, so another one needs a new picture and a new check.
    session->captcha.reset();
    session->account = account->userName;
    session->passwordAccepted = true;
    reply.body = Envelope(OrderedJson{{"otherMsg", ""}, {"loginCheck", "Y"}});
    reply.outcome = "login accepted";
    return reply;
}

// Second login step. Without an accepted password it answers with the login page instead of an
// error. passwordAccepted stays set, so a repeated call succeeds again and issues a new tk.
ServiceReply TicketOffice::UserLogin(const ServiceCall&, Session* session) {
    ServiceReply reply;
    reply.contentType = kHtmlType;
    if (session != nullptr && session->passwordAccepted) {
        session->loggedIn = true;
        // Base64 turns 32 bytes into 44 characters ending in one '='. Swapping '+' and '/' and
        // dropping that padding leaves 43 characters that need no escaping in a cookie or URL.
        std::string tk = Base64Encode(RandomBytes(32));
        for (char& c : tk) {
            if (c == '+') c = '-';
            if (c == '/') c = '_';
        }
        if (!tk.empty() && tk.back() == '=') tk.pop_back();
        reply.setCookies.push_back("tk=" + tk + "; Path=/otn");
        reply.body =
            HtmlPage("我的Tiellen", "<div id=\"my\">欢迎您，" + session->account + "</div>");
        reply.outcome = "logged in";
    } else {
        reply.body = HtmlPage("登录", "<div id=\"login\">请登录</div>");
        reply.outcome = "login page";
    }
    return reply;
}

ServiceReply TicketOffice::CheckUser(const ServiceCall&, Session*) {
    ServiceReply reply;
    reply.body = Envelope(OrderedJson{{"flag", true}});
    reply.outcome = "user checked";
    return reply;
}

// The caller must supply a session, as it is used here without a null test. The token has to be a
// key in that session's pages; otherwise the reply is a system-busy refusal.
ServiceReply TicketOffice::Passengers(const ServiceCall& call, Session* session) {
    ServiceReply reply;
    if (!session->pages.count(Param(call, "REPEAT_SUBMIT_TOKEN"))) {
        reply.body = Refusal({text::kSystemBusy}, true);
        reply.outcome = "refused: bad token";
        return reply;
    }
    // The session holds just the user name, so the account is looked up afresh. If it is not
    // found, the reply is still a normal one with an empty passenger list.
    const Account* account = FindAccount(session->account);
    OrderedJson list = OrderedJson::array();
    if (account != nullptr) {
        for (std::size_t i = 0; i < account->passengers.size(); ++i) {
            list.push_back(PassengerJson(account->passengers[i], i, account->passengers.size()));
        }
    }
    OrderedJson data;
    data["notify_for_gat"] = "";
    data["isExist"] = true;
    data["exMsg"] = "";
    data["two_isOpenClick"] = {"93", "95", "97", "99"};
    data["other_isOpenClick"] = {"91", "93", "98", "99", "95", "97"};
    data["normal_passengers"] = list;
    reply.body = Envelope(data);
    reply.outcome = "passengers";
    return reply;
}

}  // namespace railsim
