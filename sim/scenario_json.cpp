// Scenario files: the same names as the structure's members; a missing key keeps its default.

#include <climits>
#include <cstdint>
#include <stdexcept>

#include "china_time.h"
#include "seat_classes.h"
#include "simulator.h"

namespace railsim {
namespace {

using nlohmann::json;

// A value of the wrong type refuses the whole file: loading it with that member left at its
// default would quietly run another scenario than the one asked for.
[[noreturn]] void Refuse(const std::string& key, const std::string& wanted) {
    // Nothing in this file catches the exception, so it leaves FromJson and the caller gets no
    // scenario at all. "banSeconds": "5" ends with: scenario key "banSeconds" must be a whole
    // number.
    throw std::invalid_argument("scenario key \"" + key + "\" must be " + wanted);
}

// The range is tested on the 64-bit value before the conversion, because get<int>() narrows
// without complaint: 2147483648 is refused here instead of turning negative. Unsigned and signed
// values are tested apart, so that a number above the signed 64-bit range is still compared
// correctly. A value written as 3.0 is a floating-point number to the JSON library and is refused
// too.
int IntOf(const json& v, const std::string& key) {
    const bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= INT_MAX
                      : v.is_number_integer()
                          ? v.get<std::int64_t>() >= INT_MIN && v.get<std::int64_t>() <= INT_MAX
                          : false;
    if (!fits) Refuse(key, "a whole number");
    return v.get<int>();
}

// Numbers are not turned into text: a code must be written "1", and a bare 1 is refused.
std::string TextOf(const json& v, const std::string& key) {
    if (!v.is_string()) Refuse(key, "a text");
    return v.get<std::string>();
}

// The Read overloads are chosen by the type of the member passed as `out`, so changing a member's
// type also changes what its key accepts. A key that is present with the value null is not a
// missing key: it fails the type check and refuses the file.
void Read(const json& j, const char* key, int& out) {
    if (j.contains(key)) out = IntOf(j.at(key), key);
}

void Read(const json& j, const char* key, std::string& out) {
    if (j.contains(key)) out = TextOf(j.at(key), key);
}

void Read(const json& j, const char* key, bool& out) {
    if (!j.contains(key)) return;
    // 0 and 1 do not pass for false and true.
    if (!j.at(key).is_boolean()) Refuse(key, "true or false");
    out = j.at(key).get<bool>();
}

void Read(const json& j, const char* key, std::vector<int>& out) {
    if (!j.contains(key)) return;
    if (!j.at(key).is_array()) Refuse(key, "a list of whole numbers");
    // A list that is given replaces the default as a whole, so [] leaves the member empty. Without
    // the clear, the file's numbers would be added behind the default ones.
    out.clear();
    for (const json& v : j.at(key)) out.push_back(IntOf(v, key));
}

// An object's members, checked to be an object first; none when the key is missing.
const json& ObjectAt(const json& j, const char* key) {
    // Static because the function returns a reference: callers loop over the result after the call
    // has ended, and a local object would be gone by then. For a key that is present, the
    // reference points into `j`, which has to outlive the loop.
    static const json kNone = json::object();
    if (!j.contains(key)) return kNone;
    if (!j.at(key).is_object()) Refuse(key, "an object");
    return j.at(key);
}

void Read(const json& j, const char* key, std::map<std::string, std::string>& out) {
    // Entries are laid over the default map name by name: one that the file does not mention
    // stays, unlike in the list overload, where the default goes. A refusal names the outer key,
    // not the entry within it.
    for (const auto& [name, value] : ObjectAt(j, key).items()) out[name] = TextOf(value, key);
}

// A list of objects, each checked; an empty list when the key is missing.
const json& ObjectsAt(const json& j, const char* key) {
    static const json kNone = json::array();
    if (!j.contains(key)) return kNone;
    const json& list = j.at(key);
    if (!list.is_array()) Refuse(key, "a list of objects");
    // The whole list is checked before any item is handed out, so the callers can read members
    // from each item without testing its type again.
    for (const json& item : list) {
        if (!item.is_object()) Refuse(key, "a list of objects");
    }
    return list;
}

// Seat classes by the service's names only: another name would never show in an entry.
std::string SeatClassOf(const std::string& name, const std::string& key) {
    // The name has to match the table exactly, and the refused name is quoted in the message,
    // since `key` alone would not tell which entry of "seats" was meant.
    if (FindSeatClass(name) == nullptr) Refuse(key, "a seat class name, not \"" + name + "\"");
    return name;
}

// Starts from a default Passenger, so each key that is missing leaves that member's default. The
// keys are the ones PassengerTo writes; renaming one means renaming it in both.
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
    // Braces that hold only pairs starting with a text become a JSON object with the library's
    // initializer lists, not an array of arrays.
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
    // Each seat class is a key of its own, as in {"二等座": 20, "无座": 0}. A class that is not named
    // gets no entry from here, which FareFen tells apart from one with count 0: it only asks
    // whether 二等座 is present.
    for (const auto& [name, count] : ObjectAt(j, "seats").items()) {
        t.seats[SeatClassOf(name, "seats")] = IntOf(count, "seats");
    }
    Read(j, "startStation", t.startStation);
    Read(j, "endStation", t.endStation);
    Read(j, "fromNo", t.fromNo);
    Read(j, "toNo", t.toNo);
    return t;
}

// Counterpart of TrainFrom, with the same keys; "seats" is written straight from the map as an
// object from class name to count.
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

// Fills a local Scenario and returns it only at the end, so a refusal halfway never hands out a
// partly read one. Accounts, trains, releases and openings are appended to whatever a default
// Scenario holds. Keys that are not asked for here are passed over without an error.
Scenario Scenario::FromJson(const json& j) {
    if (!j.is_object()) throw std::invalid_argument("a scenario is a JSON object");
    Scenario s;
    for (const json& a : ObjectsAt(j, "accounts")) {
        Account account;
        Read(a, "userName", account.userName);
        Read(a, "password", account.password);
        for (const json& p : ObjectsAt(a, "passengers")) {
            account.passengers.push_back(PassengerFrom(p));
        }
        s.accounts.push_back(std::move(account));
    }
    for (const json& t : ObjectsAt(j, "trains")) s.trains.push_back(TrainFrom(t));
    for (const json& r : ObjectsAt(j, "releases")) {
        SeatRelease release;
        Read(r, "trainCode", release.trainCode);
        // Not read through the text overload, because the name must also be a known seat class.
        // The check runs only for a key that is present; a missing one keeps the default
        // unchecked.
        if (r.contains("seatClass")) {
            release.seatClass = SeatClassOf(TextOf(r.at("seatClass"), "seatClass"), "seatClass");
        }
        Read(r, "count", release.count);
        Read(r, "afterSeconds", release.afterSeconds);
        s.releases.push_back(release);
    }
    for (const json& o : ObjectsAt(j, "openings")) {
        SaleOpening opening;
        Read(o, "trainCode", opening.trainCode);
        Read(o, "date", opening.date);
        if (o.contains("seatClass")) {
            opening.seatClass = SeatClassOf(TextOf(o.at("seatClass"), "seatClass"), "seatClass");
        }
        Read(o, "count", opening.count);
        Read(o, "at", opening.at);
        // Tests the member and not the key, so an opening without "at" is refused as well unless
        // the default text is itself a readable time.
        if (!ChinaDateTimeMs(opening.at)) Refuse("at", "a time \"yyyy-MM-dd HH:mm:ss\"");
        s.openings.push_back(opening);
    }
    Read(j, "clockOffsetMs", s.clockOffsetMs);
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
    Read(j, "oneOpenOrderPerAccount", s.oneOpenOrderPerAccount);
    Read(j, "lapsedSessionToLoginPage", s.lapsedSessionToLoginPage);
    Read(j, "providerSlowMs", s.providerSlowMs);
    Read(j, "proxyFaults", s.proxyFaults);
    // Runs on the merged map, so default entries are checked along with those from the file. {"3":
    // "silent"} passes, while {"3": "slow"} refuses the file; the entry's own name is not checked.
    for (const auto& [number, kind] : s.proxyFaults) {
        if (kind != "silent" && kind != "garbage")
            Refuse("proxyFaults", "\"silent\" or \"garbage\"");
    }
    return s;
}

// Writes each member under the key that FromJson reads. A member added to only one of the two
// falls back to its default when a scenario passes through JSON.
json Scenario::ToJson() const {
    // Made an array explicitly because a default json value is null: a scenario without accounts
    // would then be written as null, which ObjectsAt refuses, instead of []. The other lists start
    // this way for the same reason.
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
    json openingList = json::array();
    for (const SaleOpening& o : openings) {
        openingList.push_back({{"trainCode", o.trainCode},
                               {"date", o.date},
                               {"seatClass", o.seatClass},
                               {"count", o.count},
                               {"at", o.at}});
    }
    return {{"accounts", accountList},
            {"openings", openingList},
            {"clockOffsetMs", clockOffsetMs},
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
            {"oneOpenOrderPerAccount", oneOpenOrderPerAccount},
            {"lapsedSessionToLoginPage", lapsedSessionToLoginPage},
            {"providerSlowMs", providerSlowMs},
            {"proxyFaults", proxyFaults}};
}

}  // namespace railsim
