// Scenario files: the same names as the structure's members; a missing key keeps its default.

#include "simulator.h"

namespace railsim {
namespace {

using nlohmann::json;

template <typename T>
void Read(const json& j, const char* key, T& out) {
    if (j.contains(key)) out = j.at(key).get<T>();
}

Passenger PassengerFrom(const json& j) {
    Passenger p;
    Read(j, "name", p.name);
    Read(j, "sexCode", p.sexCode);
    Read(j, "idTypeCode", p.idTypeCode);
    Read(j, "idTypeName", p.idTypeName);
    Read(j, "idNo", p.idNo);
    Read(j, "type", p.type);
    Read(j, "typeName", p.typeName);
    Read(j, "mobile", p.mobile);
    return p;
}

json PassengerTo(const Passenger& p) {
    return {{"name", p.name},
            {"sexCode", p.sexCode},
            {"idTypeCode", p.idTypeCode},
            {"idTypeName", p.idTypeName},
            {"idNo", p.idNo},
            {"type", p.type},
            {"typeName", p.typeName},
            {"mobile", p.mobile}};
}

Train TrainFrom(const json& j) {
    Train t;
    Read(j, "code", t.code);
    Read(j, "trainNo", t.trainNo);
    Read(j, "from", t.from);
    Read(j, "to", t.to);
    Read(j, "depart", t.depart);
    Read(j, "arrive", t.arrive);
    Read(j, "duration", t.duration);
    Read(j, "location", t.location);
    Read(j, "seats", t.seats);
    Read(j, "startStation", t.startStation);
    Read(j, "endStation", t.endStation);
    Read(j, "fromNo", t.fromNo);
    Read(j, "toNo", t.toNo);
    return t;
}

json TrainTo(const Train& t) {
    return {{"code", t.code},
            {"trainNo", t.trainNo},
            {"from", t.from},
            {"to", t.to},
            {"depart", t.depart},
            {"arrive", t.arrive},
            {"duration", t.duration},
            {"location", t.location},
            {"seats", t.seats},
            {"startStation", t.startStation},
            {"endStation", t.endStation},
            {"fromNo", t.fromNo},
            {"toNo", t.toNo}};
}

}  // namespace

Scenario Scenario::FromJson(const json& j) {
    Scenario s;
    if (j.contains("accounts")) {
        for (const json& a : j.at("accounts")) {
            Account account;
            Read(a, "userName", account.userName);
            Read(a, "password", account.password);
            if (a.contains("passengers")) {
                for (const json& p : a.at("passengers")) {
                    account.passengers.push_back(PassengerFrom(p));
                }
            }
            s.accounts.push_back(std::move(account));
        }
    }
    if (j.contains("trains")) {
        for (const json& t : j.at("trains")) s.trains.push_back(TrainFrom(t));
    }
    if (j.contains("releases")) {
        for (const json& r : j.at("releases")) {
            SeatRelease release;
            Read(r, "trainCode", release.trainCode);
            Read(r, "seatClass", release.seatClass);
            Read(r, "count", release.count);
            Read(r, "afterSeconds", release.afterSeconds);
            s.releases.push_back(release);
        }
    }
    Read(j, "saleWindowDays", s.saleWindowDays);
    Read(j, "captchaRightTiles", s.captchaRightTiles);
    Read(j, "queueSeconds", s.queueSeconds);
    Read(j, "queriesPerSecondLimit", s.queriesPerSecondLimit);
    Read(j, "banSeconds", s.banSeconds);
    Read(j, "nightlyClosure", s.nightlyClosure);
    Read(j, "proxyCount", s.proxyCount);
    Read(j, "providerMode", s.providerMode);
    Read(j, "stationNames", s.stationNames);
    Read(j, "paySeconds", s.paySeconds);
    Read(j, "tokenSeconds", s.tokenSeconds);
    Read(j, "captchaSeconds", s.captchaSeconds);
    Read(j, "limitAnswer", s.limitAnswer);
    Read(j, "closureStartHour", s.closureStartHour);
    Read(j, "closureEndHour", s.closureEndHour);
    Read(j, "maxCancelsPerDay", s.maxCancelsPerDay);
    Read(j, "queueRefusal", s.queueRefusal);
    Read(j, "providerSlowMs", s.providerSlowMs);
    return s;
}

json Scenario::ToJson() const {
    json accountList = json::array();
    for (const Account& a : accounts) {
        json passengerList = json::array();
        for (const Passenger& p : a.passengers) passengerList.push_back(PassengerTo(p));
        accountList.push_back(
            {{"userName", a.userName}, {"password", a.password}, {"passengers", passengerList}});
    }
    json trainList = json::array();
    for (const Train& t : trains) trainList.push_back(TrainTo(t));
    json releaseList = json::array();
    for (const SeatRelease& r : releases) {
        releaseList.push_back({{"trainCode", r.trainCode},
                               {"seatClass", r.seatClass},
                               {"count", r.count},
                               {"afterSeconds", r.afterSeconds}});
    }
    return {{"accounts", accountList},
            {"trains", trainList},
            {"releases", releaseList},
            {"saleWindowDays", saleWindowDays},
            {"captchaRightTiles", captchaRightTiles},
            {"queueSeconds", queueSeconds},
            {"queriesPerSecondLimit", queriesPerSecondLimit},
            {"banSeconds", banSeconds},
            {"nightlyClosure", nightlyClosure},
            {"proxyCount", proxyCount},
            {"providerMode", providerMode},
            {"stationNames", stationNames},
            {"paySeconds", paySeconds},
            {"tokenSeconds", tokenSeconds},
            {"captchaSeconds", captchaSeconds},
            {"limitAnswer", limitAnswer},
            {"closureStartHour", closureStartHour},
            {"closureEndHour", closureEndHour},
            {"maxCancelsPerDay", maxCancelsPerDay},
            {"queueRefusal", queueRefusal},
            {"providerSlowMs", providerSlowMs}};
}

}  // namespace railsim
