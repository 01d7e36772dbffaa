/*
 * Builds the order page as one string from the facts it is given, keeping no state between calls.
 * RenderOrderPage writes the HTML shell with the page token and, if there is an order, embeds the
 * object that TicketForm assembles. That object is put together by hand in single-quote notation,
 * so its variable texts go through Q and ScriptEscape, while times become either date objects or
 * plain clock texts depending on the field.
 */
#include "order_page.h"

#include <cstdio>

#include "china_time.h"

namespace railsim {
namespace {

// Returns a complete script literal, quotes included, so callers must not add their own. O'Neil
// becomes 'O\'Neil'.
std::string Q(const std::string& text) {
    std::string quoted(1, '\'');
    quoted += ScriptEscape(text);
    quoted += '\'';
    return quoted;
}

// A Java date as the page's script prints it.
std::string JavaDate(long long ms) {
    // Adding eight hours before gmtime_r gives China wall-clock fields whatever the machine's time
    // zone. For ms = 0 the hour is 8, while 'time' below keeps the unshifted value.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000) + 8 * 3600;
    std::tm t{};
    gmtime_r(&seconds, &t);
    // The tm fields go out unadjusted because the script's date uses the same bases: January is
    // month 0 and 1970 is year 70. The offset of -480 is the eight hours in minutes, with the sign
    // such dates use.
    return "{'date':" + std::to_string(t.tm_mday) + ",'day':" + std::to_string(t.tm_wday) +
           ",'hours':" + std::to_string(t.tm_hour) + ",'minutes':" + std::to_string(t.tm_min) +
           ",'month':" + std::to_string(t.tm_mon) + ",'seconds':" + std::to_string(t.tm_sec) +
           ",'time':" + std::to_string(ms) +
           ",'timezoneOffset':-480,'year':" + std::to_string(t.tm_year) + "}";
}

// Adds the time of day to China midnight of the date: "08:30" is 510 minutes, or 30600000 ms. The
// long long factors keep the arithmetic out of int.
long long ClockMs(const std::string& date, const std::string& hhmm) {
    int h = 0, m = 0;
    // A text that does not parse leaves both values at 0 and so yields midnight.
    std::sscanf(hhmm.c_str(), "%d:%d", &h, &m);
    return ChinaMidnightMs(date) + (h * 60LL + m) * 60000LL;
}

std::string NoColon(const std::string& hhmm) {
    std::string out;
    for (const char c : hhmm) {
        if (c != ':') out += c;
    }
    return out;
}

// One choice of a list in the form, used alike for seat classes, ticket types and card types. Both
// arguments are quoted here, so pass them raw.
std::string Item(const std::string& id, const std::string& value) {
    return "{'end_station_name':null,'end_time':null,'id':" + Q(id) +
           ",'start_station_name':null,'start_time':null,'value':" + Q(value) + "}";
}

std::string TicketForm(const OrderPageFacts& f) {
    const Train& t = f.train;
    // One pass over the seats fills three lists in the same order: display texts, the codes run
    // together, and the id and name items.
    std::string seatTypes, leftDetails, seatCodes;
    for (const OrderPageSeat& s : f.seats) {
        if (!leftDetails.empty()) leftDetails += ",";
        // Exact counts show only from 1 to 19: 7 gives "7张票", 20 gives "有票", and 0 or less gives
        // "无票".
        const std::string count = s.left >= 20 ? "有票"
                                  : s.left > 0 ? std::to_string(s.left) + "张票"
                                               : "无票";
        leftDetails += Q(s.name + "(" + Yuan(s.priceFen, 2) + "元)" + count);
        // 无座 is shown among the remaining tickets but is not a seat type to choose, so the skip
        // has to come after leftDetails and before the two code lists.
        if (s.name == "无座") continue;
        seatTypes += s.code;
        // Testing the list itself rather than the loop position avoids a leading comma when the
        // first seat was skipped.
        if (!seatCodes.empty()) seatCodes += ",";
        seatCodes += Item(s.code, s.name);
    }
    std::string ticketTypes(1, '[');
    ticketTypes += Item("1", "成人票") + "," + Item("2", "儿童票") + "," + Item("3", "学生票") +
                   "," + Item("4", "残军票") + "]";
    const std::string from = Q(f.fromName), to = Q(f.toName);
    std::string s = "{";
    s += "'cardTypes':[" + Item("1", "中国居民身份证") + "," + Item("C", "港澳居民来往内地通行证") +
         "," + Item("G", "台湾居民来往大陆通行证") + "," + Item("B", "护照") + "],";
    s += "'isAsync':'1',";
    s += "'key_check_isChange':" + Q(f.keyCheck) + ",";
    s += "'leftDetails':[" + leftDetails + "],";
    s += "'leftTicketStr':" + Q(f.leftTicket) + ",";
    s += "'limitBuySeatTicketDTO':{'seat_type_codes':[" + seatCodes +
         "],'ticket_seat_codeMap':{},'ticket_type_codes':" + ticketTypes + "},";
    s += "'maxTicketNum':'5',";
    // The start and end times are placed on 1970-01-01 because only their time of day matters; the
    // travel day is carried by train_date, as China midnight.
    s +=
        "'orderRequestDTO':{'adult_num':0,'apply_order_no':null,'bed_level_order_num':null,"
        "'cancel_flag':null,'card_num':null,'channel':null,'child_num':0,'choose_seats':null,"
        "'disability_num':0,'end_time':" +
        JavaDate(ClockMs("1970-01-01", t.arrive)) +
        ",'exchange_train_flag':'0','from_station_name':" + from +
        ",'from_station_telecode':" + Q(t.from) +
        ",'get_ticket_pass':null,'id_mode':'Y','isShowPassCode':null,'leftTicketGenTime':null,"
        "'order_date':null,'passengerFlag':null,'realleftTicket':null,'reqIpAddress':null,"
        "'reqTimeLeftStr':null,'reserve_flag':'A','seat_detail_type_code':null,"
        "'seat_type_code':null,'sequence_no':null,'start_time':" +
        JavaDate(ClockMs("1970-01-01", t.depart)) +
        ",'start_time_str':null,'station_train_code':" + Q(t.code) +
        ",'student_num':0,'ticket_num':0,'ticket_type_order_num':null,'to_station_name':" + to +
        ",'to_station_telecode':" + Q(t.to) +
        ",'tour_flag':'dc','trainCodeText':null,'train_date':" + JavaDate(ChinaMidnightMs(f.date)) +
        ",'train_date_str':null,'train_location':null,'train_no':" + Q(t.trainNo) +
        ",'train_order':null,'varStr':null},";
    s += "'purpose_codes':'00',";
    // This block writes times without the colon, "0830", while queryLeftTicketRequestDTO below
    // keeps "08:30". The two formats are not interchangeable.
    s += "'queryLeftNewDetailDTO':{'arrive_time':" + Q(NoColon(t.arrive)) +
         ",'from_station_name':" + from + ",'from_station_telecode':" + Q(t.from) +
         ",'lishi':" + Q(t.duration) + ",'start_time':" + Q(NoColon(t.depart)) +
         ",'station_train_code':" + Q(t.code) + ",'to_station_name':" + to +
         ",'to_station_telecode':" + Q(t.to) + ",'train_no':" + Q(t.trainNo) + "},";
    s += "'queryLeftTicketRequestDTO':{'arrive_time':" + Q(t.arrive) +
         ",'bigger20':'Y','from_station':" + Q(t.from) + ",'from_station_name':" + from +
         ",'from_station_no':" + Q(t.fromNo) + ",'lishi':" + Q(t.duration) +
         ",'seat_types':" + Q(seatTypes) +
         ",'start_time_str':null,'station_train_code':" + Q(t.code) + ",'to_station':" + Q(t.to) +
         ",'to_station_name':" + to + ",'to_station_no':" + Q(t.toNo) +
         ",'train_date':" + Q(CompactDate(f.date)) + ",'train_location':" + Q(t.location) +
         ",'train_no':" + Q(t.trainNo) + "},";
    s += "'tour_flag':'dc',";
    s += "'train_location':" + Q(t.location);
    s += "}";
    return s;
}

}  // namespace

std::string ScriptEscape(const std::string& utf8) {
    std::string out;
    char buf[16];
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            if (c == '\'' || c == '\\') out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte tells the length of the sequence. A stray continuation byte, 0x80 to 0xbf,
        // counts as length 1 and becomes U+FFFD.
        const int len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        unsigned cp = len == 1 ? 0xfffd : c & (0xff >> (len + 1));
        // The size check stops at the end of a text cut off inside a character; i then moves past
        // the end and the outer loop finishes.
        for (int k = 1; k < len && i + k < utf8.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
        }
        i += static_cast<std::size_t>(len);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            std::snprintf(buf, sizeof buf, "\\u%04X", 0xd800 + (cp >> 10));
            out += buf;
            cp = 0xdc00 + (cp & 0x3ff);
        }
        std::snprintf(buf, sizeof buf, "\\u%04X", cp);
        out += buf;
    }
    return out;
}

std::string Yuan(int fen, int decimals) {
    char buf[32];
    // Dividing by 100.0 keeps the fen that an integer division would drop: 5 fen with two decimals
    // is "0.05".
    std::snprintf(buf, sizeof buf, "%.*f", decimals, fen / 100.0);
    return buf;
}

std::string RenderOrderPage(const OrderPageFacts& f) {
    std::string page =
        "<!DOCTYPE html>\n<html>\n<head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\n"
        "<title>Tiellen</title>\n"
        "<script type=\"text/javascript\">\n"
        "\tvar ctx='/otn/';\n"
        "\tvar globalRepeatSubmitToken = '" +
        f.token +
        "';\n"
        "\tvar global_lang = 'zh_CN';\n"
        "\tvar sessionInit = '';\n"
        "</script>\n</head>\n<body>\n<div class=\"content\" id=\"content\"></div>\n";
    // Without an order the page still carries its token, but ticketInfoForPassengerForm is not
    // defined on it.
    if (f.hasOrder) {
        page += "<script type=\"text/javascript\">\n\t var ticketInfoForPassengerForm=" +
                TicketForm(f) +
                ";\n\t var orderRequestDTO=ticketInfoForPassengerForm.orderRequestDTO;\n"
                "</script>\n";
    }
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace railsim
