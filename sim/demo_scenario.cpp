// The built-in scenario `./run demo` uses: one account with a family among its passengers,
// realistic trains on a few routes, and two popular trains sold out in every class that get
// seats back once somebody grabs them.

#include <cstdio>

#include "identity_numbers.h"
#include "simulator.h"

namespace railsim {
namespace {

struct Timing {
    std::string code;
    std::string depart;
    std::string duration;
};

// "HH:MM" of `depart` plus `duration` (the arrival clock time, wrapping past midnight).
std::string Arrival(const std::string& depart, const std::string& duration) {
    int dh = 0, dm = 0, lh = 0, lm = 0;
    std::sscanf(depart.c_str(), "%d:%d", &dh, &dm);
    std::sscanf(duration.c_str(), "%d:%d", &lh, &lm);
    const int minutes = (dh * 60 + dm + lh * 60 + lm) % (24 * 60);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
    return buf;
}

// The service's internal train number: bureau, the code padded to eight, a version.
std::string TrainNo(const std::string& bureau, const std::string& code) {
    std::string padded = code;
    while (padded.size() < 8) padded = "0" + padded;
    return bureau + padded + "0I";
}

// Deterministic seat counts, so every demo run shows the same picture.
class SeatDice {
  public:
    int Roll(int zeroOneIn, int below) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        const unsigned v = static_cast<unsigned>(state_ >> 33);
        return v % static_cast<unsigned>(zeroOneIn) == 0 ? 0
                                                         : 1 + static_cast<int>((v >> 4) % below);
    }

  private:
    unsigned long long state_ = 20190201;
};

Train MakeTrain(const Timing& t, const std::string& bureau, const std::string& from,
                const std::string& to, const std::string& toNo) {
    Train train;
    train.code = t.code;
    train.trainNo = TrainNo(bureau, t.code);
    train.from = from;
    train.to = to;
    train.depart = t.depart;
    train.duration = t.duration;
    train.arrive = Arrival(t.depart, t.duration);
    train.toNo = toNo;
    return train;
}

void AddHighSpeed(std::vector<Train>& trains, const std::vector<Timing>& timings,
                  const std::string& bureau, const std::string& from, const std::string& to,
                  const std::string& toNo, bool standing, SeatDice& dice) {
    for (const Timing& t : timings) {
        Train train = MakeTrain(t, bureau, from, to, toNo);
        train.seats = {{"商务座", dice.Roll(4, 24)},
                       {"一等座", dice.Roll(6, 70)},
                       {"二等座", dice.Roll(8, 500)}};
        if (standing) train.seats["无座"] = dice.Roll(3, 90);
        trains.push_back(train);
    }
}

void AddOvernight(std::vector<Train>& trains, const std::vector<Timing>& timings,
                  const std::string& bureau, const std::string& from, const std::string& to,
                  SeatDice& dice) {
    for (const Timing& t : timings) {
        Train train = MakeTrain(t, bureau, from, to, "08");
        train.location = "P3";
        train.seats = {{"软卧", dice.Roll(4, 30)},
                       {"硬卧", dice.Roll(5, 160)},
                       {"硬座", dice.Roll(6, 300)},
                       {"无座", dice.Roll(3, 120)}};
        if (t.code.front() == 'Z') train.seats["高级软卧"] = dice.Roll(2, 8);
        trains.push_back(train);
    }
}

Passenger MakePassenger(const char* name, const char* sex, const std::string& id,
                        const char* mobile, const char* type = "1", const char* typeName = "成人") {
    Passenger p;
    p.name = name;
    p.sexCode = sex;
    p.idNo = id;
    p.mobile = mobile;
    p.type = type;
    p.typeName = typeName;
    return p;
}

}  // namespace

Scenario Scenario::Demo() {
    Scenario s;
    Account account;
    account.userName = "railgrab_demo";
    account.password = "Demo2019pass";
    // 王建国, 李秀英 and their son 王𠮷 travel as a family.
    account.passengers = {
        MakePassenger("王建国", "M", MakeIdentityNumber("110105", "19850312", "231"),
                      "13812345678"),
        MakePassenger("李秀英", "F", MakeIdentityNumber("310104", "19900708", "046"),
                      "13987654321"),
        // 䶮 (U+4DAE) lies outside GBK: names like this must survive every conversion.
        MakePassenger("刘䶮", "M", MakeIdentityNumber("440106", "19781123", "135"), "13600001111"),
        MakePassenger("陈思雨", "F", MakeIdentityNumber("440304", "20030915", "082"), "15811112222",
                      "3", "学生"),
        // 𠮷 (U+20BB7) lies outside GBK and outside the 16-bit range: one character, two UTF-16
        // units.
        MakePassenger("王𠮷", "M", MakeIdentityNumber("110105", "20160520", "213"), "13812345678",
                      "2", "儿童"),
    };
    s.accounts.push_back(account);

    SeatDice dice;
    // Beijing South to Shanghai Hongqiao: the fast trains, the many stopping ones, two D.
    AddHighSpeed(s.trains,
                 {{"G1", "07:00", "04:29"},
                  {"G3", "08:00", "04:28"},
                  {"G5", "09:00", "04:28"},
                  {"G7", "10:00", "04:28"},
                  {"G9", "11:00", "04:24"},
                  {"G11", "12:00", "04:28"},
                  {"G13", "13:00", "04:28"},
                  {"G15", "14:00", "04:28"},
                  {"G17", "15:00", "04:24"},
                  {"G19", "16:00", "04:28"},
                  {"G21", "17:00", "04:28"},
                  {"G23", "18:00", "04:28"},
                  {"G25", "19:00", "04:18"}},
                 "24", "VNP", "AOH", "05", false, dice);
    std::vector<Timing> stopping;
    static const char* const kCodes[] = {"G101", "G103", "G105", "G107", "G109", "G111", "G113",
                                         "G115", "G117", "G119", "G121", "G123", "G125", "G127",
                                         "G129", "G131", "G133", "G135", "G137", "G139", "G141",
                                         "G143", "G145", "G147", "G149"};
    static const char* const kDurations[] = {"05:32", "05:48", "05:18", "05:55", "06:02"};
    for (int i = 0; i < 25; ++i) {
        const int minutes = 6 * 60 + 20 + i * 31;
        char depart[8];
        std::snprintf(depart, sizeof depart, "%02d:%02d", minutes / 60, minutes % 60);
        stopping.push_back({kCodes[i], depart, kDurations[i % 5]});
    }
    AddHighSpeed(s.trains, stopping, "24", "VNP", "AOH", "11", true, dice);
    AddHighSpeed(s.trains, {{"D313", "19:34", "11:46"}, {"D321", "21:23", "10:11"}}, "24", "VNP",
                 "AOH", "14", true, dice);
    // The way back.
    AddHighSpeed(s.trains,
                 {{"G2", "07:00", "04:28"},
                  {"G4", "08:00", "04:28"},
                  {"G6", "09:00", "04:24"},
                  {"G8", "10:00", "04:28"},
                  {"G10", "11:00", "04:28"},
                  {"G12", "12:00", "04:28"},
                  {"G14", "13:00", "04:28"},
                  {"G16", "14:00", "04:24"},
                  {"G18", "15:00", "04:28"},
                  {"G20", "16:00", "04:28"},
                  {"G22", "17:00", "04:28"},
                  {"G24", "18:00", "04:24"}},
                 "5l", "AOH", "VNP", "05", false, dice);
    // Guangzhou South to Shenzhen North: short hops, some trains running on from the north.
    std::vector<Timing> shortHops = {
        {"G6011", "07:00", "00:29"}, {"G6013", "07:45", "00:31"}, {"G6015", "08:30", "00:29"},
        {"G6017", "09:15", "00:35"}, {"G6019", "10:00", "00:29"}, {"G6021", "10:45", "00:31"},
        {"G6023", "11:30", "00:29"}, {"G6025", "12:15", "00:35"}, {"G6027", "13:00", "00:29"},
        {"G6029", "13:45", "00:31"}, {"G6031", "14:30", "00:29"}, {"G6033", "15:15", "00:35"},
        {"G6035", "16:00", "00:29"}, {"G6037", "16:45", "00:31"}};
    AddHighSpeed(s.trains, shortHops, "6i", "IZQ", "IOQ", "02", true, dice);
    AddHighSpeed(s.trains, {{"G79", "17:32", "00:33"}, {"G71", "18:40", "00:36"}}, "24", "IZQ",
                 "IOQ", "16", true, dice);
    s.trains[s.trains.size() - 2].startStation = "BXP";
    s.trains[s.trains.size() - 1].startStation = "BXP";
    s.trains[s.trains.size() - 2].fromNo = "15";
    s.trains[s.trains.size() - 1].fromNo = "15";
    // Overnight trains with sleepers and hard seats.
    AddOvernight(
        s.trains,
        {{"T109", "19:57", "14:54"}, {"Z281", "20:02", "13:33"}, {"K1177", "12:58", "22:40"}}, "24",
        "BJP", "SHH", dice);
    AddOvernight(s.trains,
                 {{"Z35", "20:00", "19:35"}, {"T15", "17:50", "22:14"}, {"K157", "09:35", "25:02"}},
                 "24", "BXP", "GZQ", dice);

    // The popular trains: G1 and G3 sold out in every class on every date. Seats come back
    // into a grab of the date: G1's a minute in, five in second class and two in first (too
    // few for a family of three); G3's three second-class seats 40 seconds in, so that a trip
    // on both trains and two dates buys one of them for everyone.
    for (Train& train : s.trains) {
        if (train.code == "G1" || train.code == "G3") {
            for (auto& [seatClass, count] : train.seats) count = 0;
        }
    }
    s.releases = {{"G1", "二等座", 5, 60}, {"G1", "一等座", 2, 60}, {"G3", "二等座", 3, 40}};

    s.stationNames = {{"VNP", "北京南"}, {"AOH", "上海虹桥"}, {"IZQ", "广州南"}, {"IOQ", "深圳北"},
                      {"BJP", "北京"},   {"SHH", "上海"},     {"BXP", "北京西"}, {"GZQ", "广州"}};
    s.queriesPerSecondLimit = 4;
    s.banSeconds = 5;
    return s;
}

}  // namespace railsim
