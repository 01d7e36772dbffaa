/*
 * Numbers the places of a class 0, 1, 2 and so on, and picks one for an order by walking those
 * numbers upward. PlaceAt turns a number into a coach and a name, and TakeSeat skips held places
 * and compares the name's ending with the one WantedEnding derives from the choice. ChoiceRulesOf
 * decides which choices count, and PassengerChoices splits an order's fields into single choices
 * in the form TakeSeat reads. No state is kept between calls.
 */
#include "seat_map.h"

#include <cstdio>
#include <string_view>

namespace railsim {
namespace {

constexpr int kRowsPerCoach = 18;
constexpr int kBerthNumbersPerCoach = 22;

bool IsSleeper(const std::string& seatClass) {
    return seatClass.find("卧") != std::string::npos;
}

// The seat letters of one row, window to window.
std::string_view RowLetters(const std::string& seatClass) {
    if (seatClass == "商务座") return "ACF";
    if (seatClass == "一等座") return "ACDF";
    return "ABCDF";
}

// Berth levels from the bottom: hard sleepers have three, the others two.
int BerthLevels(const std::string& seatClass) {
    return seatClass == "硬卧" ? 3 : 2;
}

const char* BerthName(int level, int levels) {
    if (level == 0) return "下铺";
    return level == levels - 1 ? "上铺" : "中铺";
}

// Different numbers give different places, which lets TakeSeat count on new ones coming up. 二等座
// with n = 93 has 5 letters and 90 seats a coach: coach "02", row 1, letter index 3, so "01D号". 硬卧
// with n = 70 has 66 berths a coach: coach "02", "002号中铺".
SeatPlace PlaceAt(const std::string& seatClass, int n) {
    char coach[16];
    char name[32];
    if (IsSleeper(seatClass)) {
        const int levels = BerthLevels(seatClass);
        std::snprintf(coach, sizeof coach, "%02d", 1 + n / (kBerthNumbersPerCoach * levels));
        std::snprintf(name, sizeof name, "%03d号%s", 1 + (n / levels) % kBerthNumbersPerCoach,
                      BerthName(n % levels, levels));
    } else {
        const std::string_view letters = RowLetters(seatClass);
        const int width = static_cast<int>(letters.size());
        std::snprintf(coach, sizeof coach, "%02d", 1 + n / (kRowsPerCoach * width));
        std::snprintf(name, sizeof name, "%02d%c号", 1 + (n / width) % kRowsPerCoach,
                      letters[static_cast<std::size_t>(n % width)]);
    }
    return {coach, name};
}

// The end of a place's name that the choice asks for ("F号", "下铺"), or empty for none.
std::string WantedEnding(const std::string& seatClass, const ChoiceRules& rules,
                         const std::string& chooseSeats, const std::string& seatDetailType) {
    if (!IsSleeper(seatClass)) {
        // A letter the class does not have counts as no choice: "1B" in 一等座 gives an empty ending.
        const bool asked = rules.seats && chooseSeats.size() == 2 && chooseSeats[0] == '1' &&
                           RowLetters(seatClass).find(chooseSeats[1]) != std::string_view::npos;
        return asked ? std::string(1, chooseSeats[1]) + "号" : std::string();
    }
    if (!rules.beds) return {};
    if (seatDetailType == "100") return "上铺";
    if (seatDetailType == "010" && rules.middleBed) return "中铺";
    if (seatDetailType == "001") return "下铺";
    return {};
}

}  // namespace

ChoiceRules ChoiceRulesOf(const std::string& trainCode, const std::string& seatClass) {
    ChoiceRules rules;
    const bool fast = trainCode.starts_with('G') || trainCode.starts_with('D');
    rules.seats = fast && (seatClass == "商务座" || seatClass == "一等座" || seatClass == "二等座");
    rules.beds = seatClass == "硬卧" || seatClass == "软卧";
    rules.middleBed = seatClass == "硬卧";
    return rules;
}

std::vector<PassengerChoice> PassengerChoices(const std::string& chooseSeats,
                                              const std::string& seatDetailType,
                                              std::size_t passengers) {
    std::vector<PassengerChoice> choices(passengers);
    // An odd length cannot be cut into pairs, so every seat choice stays empty.
    if (chooseSeats.size() % 2 == 0) {
        for (std::size_t i = 0; i < passengers && 2 * i < chooseSeats.size(); ++i) {
            choices[i].seat = chooseSeats.substr(2 * i, 2);
        }
    }
    constexpr std::string_view kLevels[] = {"100", "010", "001"};
    const bool counts = seatDetailType.size() == 3 &&
                        seatDetailType.find_first_not_of("0123456789") == std::string::npos;
    std::size_t next = 0;
    for (std::size_t level = 0; counts && level < 3; ++level) {
        // Stops when the passengers run out: "021" for two passengers gives both "010" and drops
        // the lower berth.
        for (int n = seatDetailType[level] - '0'; n > 0 && next < passengers; --n) {
            choices[next++].berth = kLevels[level];
        }
    }
    return choices;
}

SeatPlace TakeSeat(const std::string& seatClass, int left, const std::set<SeatPlace>& held,
                   const ChoiceRules& rules, const std::string& chooseSeats,
                   const std::string& seatDetailType) {
    const std::string wanted = WantedEnding(seatClass, rules, chooseSeats, seatDetailType);
    SeatPlace first;
    int free = 0;
    // Held places do not use up `left`: with left 2 and place 0 held, places 1 and 2 are looked
    // at.
    for (int n = 0; free < left; ++n) {
        SeatPlace place = PlaceAt(seatClass, n);
        if (held.count(place) > 0) continue;
        ++free;
        if (!wanted.empty() && place.name.ends_with(wanted)) return place;
        // An empty name marks that no free place has been kept yet; PlaceAt never returns one.
        if (first.name.empty()) first = std::move(place);
    }
    return first;
}

}  // namespace railsim
