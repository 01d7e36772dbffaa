// The grab-list row taken apart, the seat order turned into codes, and the count rule.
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

std::vector<std::string> Row(std::string seatOrder, std::string ticketType = "成人票(1)") {
    return {"G1",      "北京南|VNP", "上海虹桥|AOH", "2026-12-20",
            "N(T[1])", ticketType,   "D[1](X1)",     std::move(seatOrder),
            ""};
}

TEST(TaskContextFromRow, TakesTheTaskApart) {
    const OrderContext context = TaskContextFromRow(Row("一等座| ,硬卧| ,", "学生票(3)"));
    EXPECT_EQ(context.passengerName, "N");
    EXPECT_EQ(context.passengerType, "1");
    EXPECT_EQ(context.ticketType, "3");
    EXPECT_EQ(context.idTypeCode, "1");
    EXPECT_EQ(context.idNo, "X1");
    EXPECT_EQ(context.fromStationName, "北京南");
    EXPECT_EQ(context.fromStationTelecode, "VNP");
    EXPECT_EQ(context.toStationName, "上海虹桥");
    EXPECT_EQ(context.toStationTelecode, "AOH");
    EXPECT_EQ(context.trainCode, "G1");
    EXPECT_EQ(context.trainDate, "2026-12-20");
    EXPECT_EQ(context.seatCodes, "M| ,3| ,");
    EXPECT_TRUE(context.trainNo.empty());
    EXPECT_TRUE(context.token.empty());
}

TEST(TaskContextFromRow, MissingRowGivesAnEmptyTask) {
    const OrderContext context = TaskContextFromRow({});
    EXPECT_TRUE(context.trainCode.empty());
    EXPECT_TRUE(context.seatCodes.empty());
    EXPECT_TRUE(context.fromStationTelecode.empty());
}

TEST(TaskContextFromRow, TicketTypeIsTheDigitInParentheses) {
    const std::pair<const char*, const char*> cases[] = {
        {"成人票(1)", "1"}, {"儿童票(2)", "2"}, {"学生票(3)", "3"}, {"残军票(4)", "4"}};
    for (const auto& [item, code] : cases) {
        EXPECT_EQ(TaskContextFromRow(Row("硬座| ,", item)).ticketType, code) << item;
    }
}

TEST(SeatCodesFromSeatOrder, KeepsTheTickingOrderAndDropsUnknownClasses) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"一等座| ,硬卧| ,", "M| ,3| ,"},
        {"二等座| ,一等座| ,", "O| ,M| ,"},
        {"无座| ,", ""},
        {"无座| ,硬座| ,", "1| ,"},
        {"商务座| ,高级动卧| ,动卧| ,高级软卧| ,软卧| ,软座| ,", "9| ,A| ,5| ,6| ,4| ,2| ,"},
        {"硬卧|上铺,", "3|上铺,"},  // the second part travels along
        {",,二等座| ,", "O| ,"},    // empty entries are skipped
        {"二等座 | ,", ""},         // names match exactly
    };
    for (const auto& [order, codes] : cases) {
        EXPECT_EQ(SeatCodesFromSeatOrder(order), codes) << order;
    }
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

TEST(SeatFieldAvailable, OnlyPlentyOrACountAboveZero) {
    const std::pair<const char*, bool> cases[] =
        {
            {"有", true},  {"3", true},   {"20", true},   {"05", true},
            {"", false},  // the train lacks the class
            {"无", false}, {"*", false},  {"--", false},  {"0", false},
            {"00", false}, {"-1", false}, {"3张", false}, {" 3", false},
        };
    for (const auto& [text, available] : cases) {
        EXPECT_EQ(SeatFieldAvailable(text), available) << '"' << text << '"';
    }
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
        const std::string seatCodes =
            std::string(wanted.code) + "| ," + std::string(next.code) + "| ,";

        TrainRecord soldOut = fieldsSetTo("有");
        soldOut.*(wanted.availability) = "无";
        const std::vector<SeatClass> afterSoldOut = AvailableClasses(soldOut, seatCodes);
        ASSERT_FALSE(afterSoldOut.empty());
        EXPECT_EQ(afterSoldOut.front().code, next.code);

        TrainRecord onlyThis = fieldsSetTo("");
        onlyThis.*(wanted.availability) = "2";
        EXPECT_EQ(codes(AvailableClasses(onlyThis, seatCodes)), std::string(wanted.code) + ",");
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
