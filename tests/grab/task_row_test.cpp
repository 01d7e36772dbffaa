// The task value as a worker reads it, the seat class table, and the count rule.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "grab/count_text.h"
#include "grab/grab_engine.h"
#include "grab/order_context.h"
#include "grab/seat_class_table.h"

namespace railgrab {
namespace {

TripTask Task(std::vector<SeatWish> seats, TicketType ticketType = TicketType::kAdult) {
    TripTask task;
    task.from = {"北京南", "VNP"};
    task.to = {"上海虹桥", "AOH"};
    task.travelDates = {"2026-12-20"};
    task.trainCodes = {"G1"};
    task.passengers = {{"N", "1", "T", "1", "D", "X1", ticketType}};
    task.seats = std::move(seats);
    return task;
}

TEST(TaskContextOf, TakesTheTasksValues) {
    TripTask task = Task({{"M"}, {"3"}}, TicketType::kStudent);
    task.passengers.push_back({"𠮷", "2", "儿童", "1", "D", "X2", TicketType::kChild});
    const OrderContext context = TaskContextOf(task);
    // Every passenger of the trip, in its order: name, passenger type, ticket type, ID.
    EXPECT_EQ(context.passengers, (std::vector<OrderPassenger>{{"N", "1", "3", "1", "X1"},
                                                               {"𠮷", "2", "2", "1", "X2"}}));
    EXPECT_EQ(PassengerNamesOf(context), (std::vector<std::string>{"N", "𠮷"}));
    EXPECT_EQ(context.fromStationName, "北京南");
    EXPECT_EQ(context.fromStationTelecode, "VNP");
    EXPECT_EQ(context.toStationName, "上海虹桥");
    EXPECT_EQ(context.toStationTelecode, "AOH");
    EXPECT_EQ(context.trainCode, "G1");
    EXPECT_EQ(context.trainDate, "2026-12-20");
    ASSERT_EQ(context.seats.size(), 2u);
    EXPECT_EQ(context.seats[0].classCode, "M");
    EXPECT_EQ(context.seats[1].classCode, "3");
    EXPECT_TRUE(context.trainNo.empty());
    EXPECT_TRUE(context.token.empty());
}

TEST(TaskContextOf, EmptyTaskGivesEmptyTexts) {
    const OrderContext context = TaskContextOf({});
    EXPECT_TRUE(context.trainCode.empty());
    EXPECT_TRUE(context.seats.empty());
    EXPECT_TRUE(context.fromStationTelecode.empty());
}

TEST(TaskContextOf, TicketTypeIsItsCode) {
    const std::pair<TicketType, const char*> cases[] = {{TicketType::kAdult, "1"},
                                                        {TicketType::kChild, "2"},
                                                        {TicketType::kStudent, "3"},
                                                        {TicketType::kDisabledSoldier, "4"}};
    for (const auto& [type, code] : cases) {
        EXPECT_EQ(TaskContextOf(Task({{"1"}}, type)).passengers.at(0).ticketType, code) << code;
        EXPECT_EQ(TicketTypeFromCode(code), type) << code;
    }
    EXPECT_FALSE(TicketTypeFromCode("5"));
}

TEST(SeatChoiceOf, TheFirstWishOfTheClassGivesTheChoice) {
    const std::vector<SeatWish> seats = {{"O", "1F"}, {"3", "", Berth::kLower}, {"M"}, {"O", "1A"}};
    EXPECT_EQ(SeatChoiceOf(seats, "O"), "1F");
    EXPECT_EQ(SeatChoiceOf(seats, "3"), "下铺");
    EXPECT_EQ(SeatChoiceOf(seats, "M"), "");
    EXPECT_EQ(SeatChoiceOf(seats, "9"), "");
}

TEST(SeatClassTable, CodesReadTheServiceFieldsTheyShare) {
    TrainRecord train;
    train.SoftSleeper = "有";
    train.SoftSeat = "5";
    const std::pair<const char*, const char*> cases[] = {
        {"5", "有"}, {"4", "有"}, {"A", "5"}, {"2", "5"}};
    for (const auto& [code, text] : cases) {
        const auto seatClass = SeatClassByCode(code);
        ASSERT_TRUE(seatClass) << code;
        EXPECT_EQ(train.*(seatClass->availability), text) << code;
    }
    EXPECT_FALSE(SeatClassByCode("X"));
    EXPECT_FALSE(SeatClassByName("无座"));
}

// A class counts for a trip only with a ticket for each of its passengers: "有", or a count of
// at least that many.
TEST(SeatFieldAvailable, OnlyPlentyOrACountForEveryPassenger) {
    struct Case {
        const char* text;
        std::size_t passengers;
        bool available;
    };
    const Case cases[] = {
        {"有", 1, true},   {"有", 5, true},
        {"3", 1, true},    {"20", 1, true},
        {"05", 1, true},   {"3", 3, true},
        {"2", 3, false},   {"05", 5, true},
        {"04", 5, false},  {"1", 0, true},  // no passenger listed counts as one
        {"0", 0, false},   {"99999999999999999999999", 5, true},  // beyond any count: plenty
        {"", 1, false},                                           // the train lacks the class
        {"无", 1, false},  {"*", 1, false},
        {"--", 1, false},  {"0", 1, false},
        {"00", 1, false},  {"-1", 1, false},
        {"3张", 1, false}, {" 3", 1, false},
        {"3 ", 3, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SeatFieldAvailable(c.text, c.passengers), c.available)
            << '"' << c.text << "\" for " << c.passengers;
    }
}

TEST(AvailableClasses, SkipsClassesWithFewerTicketsThanPassengers) {
    TrainRecord train;
    train.SecondClassSeat = "2";
    train.FirstClassSeat = "有";
    train.HardSeat = "3";
    const std::vector<SeatWish> wishes = {{"O"}, {"1"}, {"M"}};
    const auto codes = [&](std::size_t passengers) {
        std::string text;
        for (const SeatClass& c : AvailableClasses(train, wishes, passengers)) {
            text.append(c.code);
        }
        return text;
    };
    EXPECT_EQ(codes(1), "O1M");
    EXPECT_EQ(codes(2), "O1M");
    EXPECT_EQ(codes(3), "1M");
    EXPECT_EQ(codes(4), "M");
}

// Every class of the table reads its own field: with that field "无" and every other field
// "有", the task's next class is the first one tried; with only that field offering tickets,
// the class alone is.
TEST(AvailableClasses, EachClassReadsItsOwnField) {
    const std::span<const SeatClass> table = SeatClassTable();
    const auto fieldsSetTo = [&](const char* text) {
        TrainRecord train;
        for (const SeatClass& c : table) train.*(c.availability) = text;
        return train;
    };
    const auto codes = [](const std::vector<SeatClass>& classes) {
        std::string text;
        for (const SeatClass& c : classes) text.append(c.code).append(",");
        return text;
    };
    for (std::size_t i = 0; i < table.size(); ++i) {
        const SeatClass& wanted = table[i];
        SCOPED_TRACE(std::string(wanted.name));
        // The next class in the table that reads another field.
        std::size_t n = (i + 1) % table.size();
        while (table[n].availability == wanted.availability) n = (n + 1) % table.size();
        const SeatClass& next = table[n];
        const std::vector<SeatWish> wishes = {{std::string(wanted.code)}, {std::string(next.code)}};

        TrainRecord soldOut = fieldsSetTo("有");
        soldOut.*(wanted.availability) = "无";
        const std::vector<SeatClass> afterSoldOut = AvailableClasses(soldOut, wishes, 1);
        ASSERT_FALSE(afterSoldOut.empty());
        EXPECT_EQ(afterSoldOut.front().code, next.code);

        TrainRecord onlyThis = fieldsSetTo("");
        onlyThis.*(wanted.availability) = "2";
        EXPECT_EQ(codes(AvailableClasses(onlyThis, wishes, 1)), std::string(wanted.code) + ",");
    }
}

TEST(ProxyCountMessage, AcceptsOneToThirty) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "请输入大于1的IP数量"},
        {"-3", "请输入大于1的IP数量"},
        {"abc", "请输入大于1的IP数量"},
        {"", "请输入大于1的IP数量"},
        {"31", "请输入小于30的IP数量"},
        {"99999999999", "请输入小于30的IP数量"},
        {"1", ""},
        {"30", ""},
        {"20", ""},
        {"12abc", ""},
    };
    for (const auto& [text, message] : cases) {
        EXPECT_EQ(ProxyCountMessage(text), message) << text;
    }
}

TEST(CountFromText, ReadsLeadingDigits) {
    EXPECT_EQ(CountFromText(" 20"), 20);
    EXPECT_EQ(CountFromText("+7x"), 7);
    EXPECT_EQ(CountFromText("-2"), -2);
    EXPECT_EQ(CountFromText("x7"), 0);
    EXPECT_EQ(CountFromText("-99999999999"), INT_MIN);
}

}  // namespace
}  // namespace railgrab
