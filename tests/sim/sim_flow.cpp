/*
 * Plays an order against the simulator one request at a time: login, ticket query, order
 * submission, order page, passenger check, queue count, confirmation and waiting time. The session
 * lives in the SimClient's cookies, while an OrderAttempt carries the values that one answer
 * supplies and a later request must repeat. The steps therefore have to run in that order: the
 * query fills the entry, the page the token, and CheckOrderInfo the passenger strings that Confirm
 * sends. PrepareOrder and PrepareNextOrder run the sequence up to the passenger check and report
 * refusals as test failures.
 */
#include "sim_flow.h"

#include <gtest/gtest.h>

#include <ctime>

namespace railsim::test {

std::string QueueDateText(long long ms) {
    // Adding eight hours and then reading the sum as UTC gives China's wall clock whatever the
    // machine's time zone. For example, 1548950400000 ms is 16:00 UTC on 31 January 2019 and comes
    // out as Fri Feb 01 2019 00:00:00.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000) + 8 * 3600;
    std::tm t{};
    gmtime_r(&seconds, &t);
    // Indexed by tm_wday, where 0 is Sunday, and tm_mon, where 0 is January. Fixed tables keep the
    // names English under any locale.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    // A doubled percent sign prints one, so %%3A becomes the encoded colon %3A. In the zone name
    // added below, 中 is the bytes E4 B8 AD; read as Latin-1 and encoded as UTF-8 again, they
    // become C3 A4, C2 B8 and C2 AD.
    std::snprintf(text, sizeof text, "%s+%s+%02d+%04d+%02d%%3A%02d%%3A%02d+GMT%%2B0800+",
                  kDays[t.tm_wday], kMonths[t.tm_mon], t.tm_mday, t.tm_year + 1900, t.tm_hour,
                  t.tm_min, t.tm_sec);
    // "(中国标准时间)" as the script's text arrives: its UTF-8 bytes read as Latin-1, encoded.
    return std::string(text) +
           "(%C3%A4%C2%B8%C2%AD%C3%A5%C2%9B%C2%BD%C3%A6%C2%A0%C2%87%C3%A5%C2%87%C2%86%C3%A6%C2%97"
           "%C2%B6%C3%A9%C2%97%C2%B4)";
}

bool Login(SimClient& client, const std::string& user, const std::string& password) {
    client.Get("/otn/login/init");
    client.Get("/otn/passcodeNew/getPassCodeNew?module=login&rand=sjrand&0.18218983666535804");
    const HttpResult check = client.Post("/otn/passcodeNew/checkRandCodeAnsyn",
                                         std::string("randCode=") + kRightAnswer + "&rand=sjrand");
    // An empty body from a failed transfer lacks the marker too, so it also counts as a refusal.
    if (check.body.find("msg\":\"TRUE") == std::string::npos) return false;
    const HttpResult login =
        client.Post("/otn/login/loginAysnSuggest", "loginUserDTO.user_name=" + UrlEncode(user) +
                                                       "&userDTO.password=" + UrlEncode(password) +
                                                       "&randCode=" + kRightAnswer);
    if (login.body.find("loginCheck\":\"Y") == std::string::npos) return false;
    client.Post("/otn/login/userLogin", "_json_att=");
    return true;
}

HttpResult Query(SimClient& client, const std::string& date) {
    // Calls Send directly to pass headers built from an empty base, which leaves the Referer as a
    // bare path. Get would put the service address in front.
    return client.Send("GET",
                       "/otn/leftTicket/queryZ?leftTicketDTO.train_date=" + date +
                           "&leftTicketDTO.from_station=VNP&leftTicketDTO.to_station=AOH"
                           "&purpose_codes=ADULT",
                       "", XhrHeaders(""));
}

// Cuts out the result array and walks it from quote to quote, so an entry must not contain a quote
// itself. Field 3 holds the train code; shorter entries are passed over.
std::vector<std::string> EntryFields(const std::string& answer, const std::string& trainCode) {
    const std::string list = Between(answer, "result\":[", "]}");
    std::size_t pos = 0;
    while ((pos = list.find('"', pos)) != std::string::npos) {
        const std::size_t end = list.find('"', pos + 1);
        if (end == std::string::npos) break;
        const std::string entry = list.substr(pos + 1, end - pos - 1);
        auto fields = SplitFields(entry);
        if (fields.size() > 3 && fields[3] == trainCode) return fields;
        // Steps past the closing quote, so the next search finds the opening quote of the
        // following entry and not the end of this one.
        pos = end + 1;
    }
    return {};
}

// Reads entry[0], so the attempt must already hold a query entry. The field goes out exactly as
// the query gave it, without UrlEncode.
HttpResult SubmitOrder(SimClient& client, const OrderAttempt& a) {
    return client.Post("/otn/leftTicket/submitOrderRequest",
                       "secretStr=" + a.entry[0] + "&train_date=" + a.date +
                           "&back_train_date=" + a.date +
                           "&tour_flag=dc&purpose_codes=ADULT&query_from_station_name=北京南"
                           "&query_to_station_name=上海虹桥&undefined");
}

// A value whose markers are not on the page comes back empty and replaces what the attempt held
// before.
HttpResult LoadOrderPage(SimClient& client, OrderAttempt& a) {
    HttpResult page = client.Post("/otn/confirmPassenger/initDc", "_json_att=");
    a.token = Between(page.body, "globalRepeatSubmitToken = '", "';");
    a.leftTicketStr = Between(page.body, "leftTicketStr':'", "','");
    a.keyCheck = Between(page.body, "'key_check_isChange':'", "','");
    // The inner cut limits the search to the train_date object, so a 'time' elsewhere on the page
    // is not taken by mistake.
    const std::string time = Between(Between(page.body, "'train_date':{", "}"), "'time':", ",");
    // Without the check, a page lacking the time would make stoll throw; the attempt gets an empty
    // date instead.
    a.queueTrainDate = time.empty() ? "" : QueueDateText(std::stoll(time));
    return page;
}

HttpResult CheckOrderInfo(SimClient& client, OrderAttempt& a, const Passenger& p,
                          const std::string& seatType, const std::string& ticketType) {
    // Before encoding, seat "M" and ticket type "1" give "M,0,1," followed by name, document type
    // and number, then ",,N". Confirm sends the stored result again, so this step must come first.
    a.ticketStr = UrlEncode(seatType + ",0," + ticketType + "," + p.name + "," + p.idTypeCode +
                            "," + p.idNo + ",,N");
    // The closing underscore is added after encoding because UrlEncode would turn it into %5F.
    // This string ends with the passenger's own type, not the ticketType argument.
    a.oldStr = UrlEncode(p.name + "," + p.idTypeCode + "," + p.idNo + "," + p.type) + "_";
    return client.Post(
        "/otn/confirmPassenger/checkOrderInfo",
        "cancel_flag=2&bed_level_order_num=000000000000000000000000000000"
        "&passengerTicketStr=" +
            a.ticketStr + "&oldPassengerStr=" + a.oldStr +
            "&tour_flag=dc&randCode=&whatsSelect=1&_json_att=&REPEAT_SUBMIT_TOKEN=" + a.token);
}

// The date is already form-encoded by QueueDateText. Encoding it again would turn each % into %25.
HttpResult QueueCount(SimClient& client, const OrderAttempt& a, const std::string& seatType) {
    return client.Post(
        "/otn/confirmPassenger/getQueueCount",
        "train_date=" + a.queueTrainDate + "&train_no=" + a.entry[2] +
            "&stationTrainCode=" + a.entry[3] + "&seatType=" + seatType +
            "&fromStationTelecode=VNP&toStationTelecode=AOH&leftTicket=" + a.entry[12] +
            "&purpose_codes=00&train_location=H2&_json_att="
            "&REPEAT_SUBMIT_TOKEN=" +
            a.token);
}

// Only leftTicketStr is encoded here, since it was stored as the page showed it; the two passenger
// strings were encoded by CheckOrderInfo.
HttpResult Confirm(SimClient& client, const OrderAttempt& a) {
    return client.Post("/otn/confirmPassenger/confirmSingleForQueue",
                       "passengerTicketStr=" + a.ticketStr + "&oldPassengerStr=" + a.oldStr +
                           "&randCode=&purpose_codes=00&key_check_isChange=" + a.keyCheck +
                           "&leftTicketStr=" + UrlEncode(a.leftTicketStr) +
                           "&train_location=" + a.entry[15] +
                           "&choose_seats=&seatDetailType=000&whatsSelect=1&roomType=00&dwAll=N"
                           "&_json_att=&REPEAT_SUBMIT_TOKEN=" +
                           a.token);
}

HttpResult WaitTime(SimClient& client, const OrderAttempt& a) {
    return client.Get(
        "/otn/confirmPassenger/queryOrderWaitTime?random=1547913600007&tourFlag=dc"
        "&_json_att=&REPEAT_SUBMIT_TOKEN=" +
        a.token);
}

OrderAttempt PrepareOrder(SimClient& client, const std::string& user, const std::string& password,
                          const Passenger& p, const std::string& seatType,
                          const std::string& trainCode) {
    // A failed login is recorded but does not stop the function, so the failures of later steps
    // may follow from this one.
    EXPECT_TRUE(Login(client, user, password));
    return PrepareNextOrder(client, p, seatType, trainCode);
}

OrderAttempt PrepareNextOrder(SimClient& client, const Passenger& p, const std::string& seatType,
                              const std::string& trainCode) {
    OrderAttempt a;
    a.date = TravelDate();
    a.entry = EntryFields(Query(client, a.date).body, trainCode);
    EXPECT_EQ(a.entry.size(), 39u);
    // Later steps index the entry up to field 15. EXPECT does not leave the function, and ASSERT
    // cannot be used in one that returns a value, so the return is explicit and callers check the
    // size again.
    if (a.entry.size() != 39) return a;
    // Must come before the page is loaded: the token of a page loaded without a submitted order is
    // refused by the queue count.
    EXPECT_NE(SubmitOrder(client, a).body.find("\"status\":true"), std::string::npos);
    LoadOrderPage(client, a);
    EXPECT_FALSE(a.leftTicketStr.empty());
    EXPECT_NE(CheckOrderInfo(client, a, p, seatType).body.find("submitStatus\":true"),
              std::string::npos);
    return a;
}

}  // namespace railsim::test
