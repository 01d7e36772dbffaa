// The remaining-ticket query.

#include <set>

#include "answers.h"
#include "seat_classes.h"
#include "ticket_office.h"

namespace railsim {
namespace {

constexpr std::size_t kSecretBytes = 225;  // about 300 characters once encoded, as the service's
// A release needs this many queries for the same train and date, all within kReleaseWindow of the
// newest one.
constexpr int kReleaseQueries = 3;
constexpr auto kReleaseWindow = std::chrono::seconds(10);

// Accepts exactly three capital ASCII letters, so "BJP" passes while "bjp", "BJ" and an empty
// parameter are refused.
bool IsTelecode(const std::string& code) {
    if (code.size() != 3) return false;
    for (const char c : code) {
        if (c < 'A' || c > 'Z') return false;
    }
    return true;
}

}  // namespace

// Builds one train's line of the answer: 39 fields addressed by fixed position and joined by '|'.
// Clients read fields by position, so a field that is not set here stays as an empty string and
// keeps its separator. The index must be valid for scenario_.trains; it is not checked.
std::string TicketOffice::Entry(int index, const std::string& date, long long nowMs) const {
    const Train& train = scenario_.trains[index];
    const bool closed = InClosure();
    std::vector<std::string> f(39);
    bool anyLeft = false;
    std::string prices;
    std::string types;
    for (const SeatClassInfo& c : SeatClasses()) {
        if (!HasClass(index, c.name)) continue;
        const int left = SeatsLeft(index, date, c.name);
        anyLeft = anyLeft || left > 0;
        f[c.position] = AvailabilityText(left);
        // 无座 still gets its availability field and counts towards anyLeft, but it stays out of the
        // price and type lists in fields 34 and 35.
        if (std::string(c.name) != "无座") {
            prices += std::string(c.code) + "0";
            types += c.code;
        }
    }
    // The same salt and nowMs go into the claims of fields 0 and 12, which ties the two tokens of
    // one entry together.
    const std::string salt = RandomHex(16, false);
    // During closure the field holds the four letters "null" instead of a token, while field 12 is
    // still issued.
    f[0] = closed
               ? "null"
               : UrlEncodeBase64(
                     signer_.Issue({"secret", train.code, date, nowMs, salt}, kSecretBytes), true);
    f[1] = closed ? text::kClosureNotice : "预订";
    f[2] = train.trainNo;
    f[3] = train.code;
    f[4] = train.startStation.empty() ? train.from : train.startStation;
    f[5] = train.endStation.empty() ? train.to : train.endStation;
    f[6] = train.from;
    f[7] = train.to;
    f[8] = train.depart;
    f[9] = train.arrive;
    f[10] = train.duration;
    // Closure takes precedence over the seat counts: a train with seats left reports
    // IS_TIME_NOT_BUY, not Y.
    f[11] = closed ? "IS_TIME_NOT_BUY" : (anyLeft ? "Y" : "N");
    f[12] = RemainingTicketToken({"left", train.code, date, nowMs, salt});
    f[13] = CompactDate(date);
    // Short literals go in as whole strings: assigning them in place trips a false -Wrestrict
    // of GCC 12 in Release builds.
    f[14] = std::string("3");
    f[15] = train.location;
    f[16] = train.fromNo;
    f[17] = train.toNo;
    f[18] = std::string("1");
    f[19] = std::string("0");
    f[34] = prices;
    f[35] = types;
    f[36] = std::string("1");
    f[37] = std::string("0");
    std::string entry;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (i > 0) entry += '|';
        entry += f[i];
    }
    return entry;
}

std::string TicketOffice::RemainingTicketToken(const TicketClaims& claims) const {
    return UrlEncodeBase64(signer_.Issue(claims, 0), false);
}

// Starts a train's seat releases once clients have queried it often enough. Each pair of train and
// date has its own watch, so queries for one date do not count for another.
void TicketOffice::WatchForRelease(int train, const std::string& date) {
    const std::string& code = scenario_.trains[train].code;
    bool watched = false;
    for (const SeatRelease& r : scenario_.releases) watched = watched || r.trainCode == code;
    // Leaves before releaseWatches_ is touched, because operator[] below would create an entry
    // even for a train without releases.
    if (!watched) return;
    ReleaseWatch& watch = releaseWatches_[{train, date}];
    if (watch.triggered) return;
    // Adding the new query before old ones are dropped keeps the deque from running empty, so
    // front() stays valid. A query exactly ten seconds old still counts: queries at 0, 4 and 10
    // seconds trigger, while at 0, 5 and 11 the first is dropped and two remain.
    watch.recentQueries.push_back(now_);
    while (now_ - watch.recentQueries.front() > kReleaseWindow) watch.recentQueries.pop_front();
    if (static_cast<int>(watch.recentQueries.size()) < kReleaseQueries) return;
    // Once set, later queries return early above, so the same seats are not scheduled twice.
    watch.triggered = true;
    for (const SeatRelease& r : scenario_.releases) {
        if (r.trainCode == code) {
            scheduled_.push_back(
                {now_ + std::chrono::seconds(r.afterSeconds), {code, date, r.seatClass}, r.count});
        }
    }
}

ServiceReply TicketOffice::QueryTickets(const ServiceCall& call, Session*) {
    ServiceReply reply;
    const std::string date = Param(call, "leftTicketDTO.train_date");
    const std::string from = Param(call, "leftTicketDTO.from_station");
    const std::string to = Param(call, "leftTicketDTO.to_station");
    const std::string purpose = Param(call, "purpose_codes");
    // AddDays with 0 days serves here as the check that the date can be read; an empty result
    // refuses the query. The format is checked before DateOnSale sees the date.
    if (!IsTelecode(from) || !IsTelecode(to) || (purpose != "ADULT" && purpose != "0X00") ||
        AddDays(date, 0).empty()) {
        reply.body = UnknownPathAnswer();
        reply.outcome = "refused: bad parameters";
        return reply;
    }
    if (!DateOnSale(date)) {
        reply.body = Refusal({text::kOutsideSaleWindow});
        reply.outcome = "refused: date not on sale";
        return reply;
    }
    // Read once, so every entry of this answer carries the same issue time.
    const long long nowMs = NowMs();
    OrderedJson result = OrderedJson::array();
    std::set<std::string> codes;
    bool anyLeft = false;
    for (std::size_t i = 0; i < scenario_.trains.size(); ++i) {
        const Train& train = scenario_.trains[i];
        if (train.from != from || train.to != to) continue;
        const int index = static_cast<int>(i);
        // Runs for each matching train, so one request counts once towards every train on the
        // route.
        WatchForRelease(index, date);
        result.push_back(Entry(index, date, nowMs));
        // Entry returns only text, so the counts are asked for again. The result affects the
        // logged outcome, not the body.
        for (const auto& [seatClass, count] : train.seats) {
            anyLeft = anyLeft || SeatsLeft(index, date, seatClass) > 0;
        }
        codes.insert({train.from, train.to});
        codes.insert(train.startStation.empty() ? train.from : train.startStation);
        codes.insert(train.endStation.empty() ? train.to : train.endStation);
    }
    OrderedJson map = OrderedJson::object();
    // The set holds each code once, however many trains share it. A code without a known name maps
    // to itself, so the client can still look it up.
    for (const std::string& code : codes) {
        const auto name = scenario_.stationNames.find(code);
        map[code] = name == scenario_.stationNames.end() ? code : name->second;
    }
    OrderedJson data;
    data["flag"] = "1";
    data["map"] = map;
    data["result"] = result;
    OrderedJson answer;
    answer["data"] = data;
    answer["httpstatus"] = 200;
    answer["messages"] = "";
    answer["status"] = true;
    reply.body = DumpLine(answer);
    reply.outcome = anyLeft && !InClosure() ? "showed tickets" : "no tickets";
    return reply;
}

}  // namespace railsim
