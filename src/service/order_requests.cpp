#include <random>

#include "service/answer_parsers.h"
#include "service/passenger_strings.h"
#include "service/service_client.h"
#include "service/service_exchange.h"
#include "transport/date_time.h"
#include "transport/text.h"

namespace railgrab {
namespace {

// CheckUserViaProxy spreads its checks over the first addresses of the pool.
constexpr int kCheckUserProxyRange = 10;

int DrawProxyNumber(int count) {
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(1, count)(engine);
}

bool Contains(std::string_view text, std::string_view marker) {
    return text.find(marker) != std::string_view::npos;
}

// The service answers a lapsed login with {"flag":false}; anything else unreadable is a
// failed check that a retry may pass.
StepResult CheckUserResult(std::string_view body) {
    if (Contains(body, "flag\":true")) return StepOk();
    if (Contains(body, "flag\":false")) return {StepOutcome::kNotLoggedIn, {}};
    return {StepOutcome::kUnreadable, {}};
}

}  // namespace

StepResult ServiceClient::CheckUser() {
    const WebAnswer answer =
        PostForm(settings_, OrderCookies, "/otn/login/checkUser", "_json_att=");
    if (!answer.answered) return {StepOutcome::kNoAnswer, {}};
    if (LandedOnLoginPage(answer)) return {StepOutcome::kNotLoggedIn, {}};
    return CheckUserResult(answer.body);
}

StepResult ServiceClient::CheckUserViaProxy() {
    // Drawn among the entries that exist (at most the first ten). With no pool the check goes
    // direct: it is one request of an order attempt, and failing it would throw the attempt
    // away, while one direct request costs nothing.
    const std::shared_ptr<const ProxyPool::List> pool = Proxies.Snapshot();
    const int count = static_cast<int>(std::min<std::size_t>(pool->size(), kCheckUserProxyRange));
    const std::string proxy = count > 0 ? (*pool)[DrawProxyNumber(count) - 1] : std::string();
    const WebAnswer answer =
        PostForm(settings_, OrderCookies, "/otn/login/checkUser", "_json_att=", proxy);
    if (!answer.answered) return {StepOutcome::kNoAnswer, {}};
    if (LandedOnLoginPage(answer)) return {StepOutcome::kNotLoggedIn, {}};
    return CheckUserResult(answer.body);
}

StepResult ServiceClient::SubmitOrderRequest(const std::string& secretStr,
                                             const std::string& trainDate,
                                             const std::string& backTrainDate,
                                             const std::string& purposeCodes,
                                             const std::string& fromStationName,
                                             const std::string& toStationName) {
    // secretStr is already in the service's encoded form; the station names go as they are.
    const std::string body = "secretStr=" + secretStr + "&train_date=" + trainDate +
                             "&back_train_date=" + backTrainDate +
                             "&tour_flag=dc&purpose_codes=" + purposeCodes +
                             "&query_from_station_name=" + fromStationName +
                             "&query_to_station_name=" + toStationName + "&undefined";
    const WebAnswer answer =
        PostForm(settings_, OrderCookies, "/otn/leftTicket/submitOrderRequest", body);
    if (!answer.answered) return {StepOutcome::kNoAnswer, {}};
    if (LandedOnLoginPage(answer)) return {StepOutcome::kNotLoggedIn, {}};
    return JudgeSubmitOrder(answer.body);
}

StepResult ServiceClient::LoadOrderPage(std::string& token, std::string& leftTicketStr,
                                        std::string& trainDate, std::string& keyCheckIsChange) {
    const WebAnswer page =
        PostForm(settings_, OrderCookies, "/otn/confirmPassenger/initDc", "_json_att=");
    OrderPageValues values = ParseOrderPage(page.body);
    token = std::move(values.token);
    leftTicketStr = std::move(values.leftTicketStr);
    trainDate = std::move(values.trainDate);
    keyCheckIsChange = std::move(values.keyCheckIsChange);
    if (!page.answered) return {StepOutcome::kNoAnswer, {}};
    if (LandedOnLoginPage(page)) return {StepOutcome::kNotLoggedIn, {}};
    if (leftTicketStr.empty()) return {StepOutcome::kUnreadable, {}};
    return StepOk();
}

StepResult ServiceClient::CheckOrderInfo(const std::string& seatType,
                                         std::span<const OrderPassenger> passengers,
                                         std::string& passengerTicketStr,
                                         std::string& oldPassengerStr, const std::string& token,
                                         SeatChoiceFlags& choiceFlags) {
    passengerTicketStr = PassengerTicketStr(seatType, passengers);
    oldPassengerStr = OldPassengerStr(passengers);
    const std::string body =
        "cancel_flag=2&bed_level_order_num=000000000000000000000000000000&passengerTicketStr=" +
        passengerTicketStr + "&oldPassengerStr=" + oldPassengerStr +
        "&tour_flag=dc&randCode=&whatsSelect=1&_json_att=&REPEAT_SUBMIT_TOKEN=" + token;
    const WebAnswer answer =
        PostForm(settings_, OrderCookies, "/otn/confirmPassenger/checkOrderInfo", body);
    choiceFlags = ParseSeatChoiceFlags(answer.body);
    if (!answer.answered) return {StepOutcome::kNoAnswer, {}};
    if (LandedOnLoginPage(answer)) return {StepOutcome::kNotLoggedIn, {}};
    if (Contains(answer.body, "submitStatus\":true")) return StepOk();
    return StepRefused(RefusalReason(answer.body));
}

StepResult ServiceClient::GetQueueCount(const std::string& trainDate, const std::string& trainNo,
                                        const std::string& stationTrainCode,
                                        const std::string& seatType,
                                        const std::string& fromStationTelecode,
                                        const std::string& toStationTelecode,
                                        const std::string& leftTicket,
                                        const std::string& purposeCodes, const std::string& token) {
    // The service takes the train's location here as the fixed "H2"; the train's own location
    // code goes with the queue entry.
    const std::string body =
        "train_date=" + FormatQueueTrainDate(trainDate) + "&train_no=" + trainNo +
        "&stationTrainCode=" + stationTrainCode + "&seatType=" + seatType +
        "&fromStationTelecode=" + fromStationTelecode + "&toStationTelecode=" + toStationTelecode +
        "&leftTicket=" + leftTicket + "&purpose_codes=" + purposeCodes +
        "&train_location=H2&_json_att=&REPEAT_SUBMIT_TOKEN=" + token;
    const WebAnswer answer =
        PostForm(settings_, OrderCookies, "/otn/confirmPassenger/getQueueCount", body);
    if (!answer.answered) return {StepOutcome::kNoAnswer, {}};
    if (LandedOnLoginPage(answer)) return {StepOutcome::kNotLoggedIn, {}};
    return JudgeQueueCount(answer.body);
}

StepResult ServiceClient::ConfirmSingleForQueue(
    const std::string& passengerTicketStr, const std::string& oldPassengerStr,
    const std::string& randCode, const std::string& purposeCodes,
    const std::string& keyCheckIsChange, const std::string& leftTicketStr,
    const std::string& trainLocation, const std::string& chooseSeats,
    const std::string& seatDetailType, const std::string& roomType, const std::string& dwAll,
    const std::string& token) {
    // The passenger texts arrive encoded by CheckOrderInfo and must not be encoded twice; the
    // page's leftTicketStr arrives raw.
    const std::string body =
        "passengerTicketStr=" + passengerTicketStr + "&oldPassengerStr=" + oldPassengerStr +
        "&randCode=" + randCode + "&purpose_codes=" + purposeCodes +
        "&key_check_isChange=" + keyCheckIsChange + "&leftTicketStr=" + UrlEncode(leftTicketStr) +
        "&train_location=" + trainLocation + "&choose_seats=" + chooseSeats +
        "&seatDetailType=" + seatDetailType + "&whatsSelect=1&roomType=" + roomType +
        "&dwAll=" + dwAll + "&_json_att=&REPEAT_SUBMIT_TOKEN=" + token;
    const WebAnswer answer =
        PostForm(settings_, OrderCookies, "/otn/confirmPassenger/confirmSingleForQueue", body);
    // Without an answer the service may have queued the order all the same.
    if (!answer.answered) return {StepOutcome::kNoAnswer, {}};
    if (LandedOnLoginPage(answer)) return {StepOutcome::kNotLoggedIn, {}};
    return JudgeQueueEntry(answer.body);
}

}  // namespace railgrab
