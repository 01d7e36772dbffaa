// The order check's choice flags and what the queue entry sends for a task's choice.
#include "service/seat_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace railgrab {
namespace {

// One raw answer and the four values expected from it. The seat types are expected independently
// of the seats flag: the first case lists MOP9 although no seat may be chosen.
struct FlagsCase {
    const char* what;
    std::string answer;
    bool seats;
    std::string seatTypes;
    bool beds;
    bool mid;
};

TEST(SeatChoiceFlags, ReadEachFlagFromItsOwnKey) {
    // Leaves the data object open, so each case that uses it closes two braces. Other cases put
    // the flags at the top level and expect them to be read there as well.
    const std::string envelope = R"({"validateMessagesShowId":"_validatorMessage","status":true,)"
                                 R"("httpstatus":200,"data":)";
    const std::vector<FlagsCase> cases = {
        {"the service's usual answer allows nothing",
         envelope + R"({"ifShowPassCode":"N","canChooseBeds":"N","canChooseSeats":"N",)"
                    R"("choose_Seats":"MOP9","isCanChooseMid":"N","ifShowPassCodeTime":"1",)"
                    R"("submitStatus":true,"smokeStr":""}})",
         false, "MOP9", false, false},
        {"a high-speed train's seats",
         envelope + R"({"canChooseBeds":"N","canChooseSeats":"Y","choose_Seats":"MOP9",)"
                    R"("isCanChooseMid":"N","submitStatus":true}})",
         true, "MOP9", false, false},
        {"a hard sleeper: berths, the middle one too",
         envelope + R"({"canChooseBeds":"Y","canChooseSeats":"N","choose_Seats":"MOP9",)"
                    R"("isCanChooseMid":"Y","submitStatus":true}})",
         false, "MOP9", true, true},
        {"keys in another order", R"({"isCanChooseMid":"Y","canChooseBeds":"Y"})", false, "", true,
         true},
        {"only the text Y allows", R"({"canChooseSeats":"y","canChooseBeds":true})", false, "",
         false, false},
        {"an escape that spells Y is no Y",
         R"({"canChooseSeats":"\Y","canChooseBeds":"\u0059","isCanChooseMid":"Y "})", false, "",
         false, false},
        {"an escaped key inside a text is no key",
         R"({"canChooseSeats":"N","x":"\"canChooseBeds\":\"Y\""})", false, "", false, false},
        {"a refusal", R"({"data":{"errMsg":"非法的订票请求！","submitStatus":false}})", false, "",
         false, false},
        {"no answer", "", false, "", false, false},
        {"cut short inside a flag", R"({"canChooseSeats":"Y)", false, "", false, false},
    };
    for (const FlagsCase& c : cases) {
        // There is no separate error result: a refusal, an empty answer and a cut one all come
        // back with every flag false and no seat types, which callers must read as nothing
        // allowed.
        const SeatChoiceFlags flags = ParseSeatChoiceFlags(c.answer);
        EXPECT_EQ(c.seats, flags.canChooseSeats) << c.what;
        EXPECT_EQ(c.seatTypes, flags.seatTypes) << c.what;
        EXPECT_EQ(c.beds, flags.canChooseBeds) << c.what;
        EXPECT_EQ(c.mid, flags.canChooseMid) << c.what;
    }
}

// Builds the flags directly, so the field tests below do not depend on the parser. The last two
// arguments are berths first, then the middle berth, and swapping them would still compile.
SeatChoiceFlags Allowing(bool seats, std::string seatTypes, bool beds, bool mid) {
    SeatChoiceFlags flags;
    flags.canChooseSeats = seats;
    flags.seatTypes = std::move(seatTypes);
    flags.canChooseBeds = beds;
    flags.canChooseMid = mid;
    return flags;
}

// A seat choice can only show up in chooseSeats and a berth choice only in seatDetailType. A
// choice that is not sent leaves an empty text and 000.
struct FieldsCase {
    const char* what;
    SeatChoiceFlags flags;
    std::string seatType;
    std::string choice;
    std::string chooseSeats;
    std::string seatDetailType;
};

TEST(ChoiceFields, SentOnlyWhereTheClassHasItAndTheServiceAllowsIt) {
    // With everything allowed, a choice dropped under these flags is dropped because of the seat
    // class or the choice itself, not the service's answer.
    const SeatChoiceFlags all = Allowing(true, "MOP9", true, true);
    // A seat needs the seats flag, its class among the listed types and a letter that class has:
    // 1A in class O passes with MOP9 but not with M9. Berths ignore the seats flag and the list,
    // as the lower berth with neither shows. Their three digits stand for upper, middle and lower,
    // so 下铺 gives 001 and 上铺 gives 100. The middle one also needs its own flag, and class 3 has it
    // where class 4 does not.
    const std::vector<FieldsCase> cases = {
        {"window seat in second class", all, "O", "1F", "1F", "000"},
        {"middle seat in second class", all, "O", "1B", "1B", "000"},
        {"first class has no B", all, "M", "1B", "", "000"},
        {"first class window", all, "M", "1A", "1A", "000"},
        {"business class has A, C and F only", all, "9", "1D", "", "000"},
        {"business class window", all, "9", "1F", "1F", "000"},
        {"no preference", all, "O", "", "", "000"},
        {"seats not choosable on this train", Allowing(false, "MOP9", true, true), "O", "1A", "",
         "000"},
        {"the class is not among choose_Seats", Allowing(true, "M9", true, true), "O", "1A", "",
         "000"},
        {"no seat types listed", Allowing(true, "", true, true), "O", "1A", "", "000"},
        {"a seat position for a hard seat", all, "1", "1A", "", "000"},
        {"a seat position for a sleeper", all, "3", "1A", "", "000"},
        {"lower berth", all, "3", "下铺", "", "001"},
        {"upper berth", all, "3", "上铺", "", "100"},
        {"middle berth", all, "3", "中铺", "", "010"},
        {"middle berth not allowed", Allowing(true, "MOP9", true, false), "3", "中铺", "", "000"},
        {"lower berth without the middle flag", Allowing(false, "", true, false), "3", "下铺", "",
         "001"},
        {"berths not choosable", Allowing(true, "MOP9", false, true), "3", "下铺", "", "000"},
        {"soft sleeper upper", all, "4", "上铺", "", "100"},
        {"soft sleeper has no middle berth", all, "4", "中铺", "", "000"},
        {"a berth for a seat class", all, "O", "下铺", "", "000"},
        {"an unknown choice", all, "O", "靠窗", "", "000"},
        {"a seat letter the train has nowhere", all, "O", "1E", "", "000"},
        {"a second passenger's seat", all, "O", "2A", "", "000"},
        {"no seat type", all, "", "1A", "", "000"},
    };
    for (const FieldsCase& c : cases) {
        const ChoiceFields fields = ChoiceFieldsFor(c.flags, c.seatType, c.choice);
        EXPECT_EQ(c.chooseSeats, fields.chooseSeats) << c.what;
        EXPECT_EQ(c.seatDetailType, fields.seatDetailType) << c.what;
    }
}

struct OrderFieldsCase {
    const char* what;
    std::string seatType;
    std::vector<std::string> choices;  // one per passenger
    std::string chooseSeats;
    std::string seatDetailType;
};

// An order of several passengers: one position per passenger that asks for one, the berths
// counted per level.
TEST(ChoiceFields, OneEntryPerPassengerOfTheOrder) {
    const SeatChoiceFlags all = Allowing(true, "MOP9", true, true);
    // Seats are strung together in passenger order, unsorted, and a refused one leaves no gap: 1A,
    // 1B, 1F in class M becomes 1A1F. Berths lose their order and become counts: lower, upper,
    // lower gives one upper, no middle and two lower, so 102.
    const std::vector<OrderFieldsCase> cases = {
        {"one passenger: as alone", "O", {"1F"}, "1F", "000"},
        {"the first passenger's window, companions without", "O", {"1A", "", ""}, "1A", "000"},
        {"two windows", "O", {"1A", "1F"}, "1A1F", "000"},
        {"in the passengers' order", "O", {"1F", "1A", "1C"}, "1F1A1C", "000"},
        {"a position the class lacks is left out alone", "M", {"1A", "1B", "1F"}, "1A1F", "000"},
        {"one middle, one lower berth", "3", {"中铺", "下铺"}, "", "011"},
        {"the first passenger's lower berth, companions without", "3", {"下铺", "", ""}, "", "001"},
        {"two lower berths and an upper one", "3", {"下铺", "上铺", "下铺"}, "", "102"},
        {"a soft sleeper has no middle berth", "4", {"中铺", "上铺"}, "", "100"},
        {"nobody asks", "O", {"", "", ""}, "", "000"},
        {"no passenger", "O", {}, "", "000"},
    };
    for (const OrderFieldsCase& c : cases) {
        const ChoiceFields fields = ChoiceFieldsFor(all, c.seatType, c.choices);
        EXPECT_EQ(c.chooseSeats, fields.chooseSeats) << c.what;
        EXPECT_EQ(c.seatDetailType, fields.seatDetailType) << c.what;
    }
    // Where the service allows no choice, no passenger's goes out.
    const ChoiceFields none = ChoiceFieldsFor(Allowing(false, "MOP9", false, false), "3",
                                              std::vector<std::string>{"下铺", "中铺"});
    // The field keeps its three digits even when both berths are refused; had they been counted,
    // it would read 011.
    EXPECT_EQ("000", none.seatDetailType);
}

}  // namespace
}  // namespace railgrab
