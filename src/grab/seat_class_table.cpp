#include "grab/seat_class_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace railgrab {

namespace {

constexpr std::array<SeatClass, 10> kSeatClasses{{
    {"商务座", "9", &TrainRecord::BusinessSeat},
    {"高级动卧", "A", &TrainRecord::SoftSeat},
    {"动卧", "5", &TrainRecord::SoftSleeper},
    {"高级软卧", "6", &TrainRecord::PremiumSoftSleeper},
    {"一等座", "M", &TrainRecord::FirstClassSeat},
    {"二等座", "O", &TrainRecord::SecondClassSeat},
    {"软卧", "4", &TrainRecord::SoftSleeper},
    {"硬卧", "3", &TrainRecord::HardSleeper},
    {"软座", "2", &TrainRecord::SoftSeat},
    {"硬座", "1", &TrainRecord::HardSeat},
}};

}  // namespace

std::span<const SeatClass> SeatClassTable() {
    return kSeatClasses;
}

std::optional<SeatClass> SeatClassByName(std::string_view name) {
    for (const SeatClass& seatClass : kSeatClasses) {
        if (seatClass.name == name) return seatClass;
    }
    return std::nullopt;
}

std::optional<SeatClass> SeatClassByCode(std::string_view code) {
    for (const SeatClass& seatClass : kSeatClasses) {
        if (seatClass.code == code) return seatClass;
    }
    return std::nullopt;
}

std::string SeatChoiceOf(const std::vector<SeatWish>& seats, std::string_view code) {
    for (const SeatWish& wish : seats) {
        if (wish.classCode == code) return ChoiceOf(wish);
    }
    return {};
}

bool SeatFieldAvailable(std::string_view fieldText, std::size_t passengers) {
    if (fieldText == "有") return true;
    const bool allDigits =
        !fieldText.empty() && std::all_of(fieldText.begin(), fieldText.end(),
                                          [](char c) { return c >= '0' && c <= '9'; });
    if (!allDigits) return false;
    std::size_t count = 0;
    const auto [end, error] =
        std::from_chars(fieldText.data(), fieldText.data() + fieldText.size(), count);
    // Digits beyond any count of passengers are plenty.
    if (error == std::errc::result_out_of_range) return true;
    return count >= std::max<std::size_t>(passengers, 1);
}

std::vector<SeatClass> AvailableClasses(const TrainRecord& train,
                                        const std::vector<SeatWish>& seats,
                                        std::size_t passengers) {
    std::vector<SeatClass> classes;
    for (const SeatWish& wish : seats) {
        const std::optional<SeatClass> seatClass = SeatClassByCode(wish.classCode);
        if (seatClass && SeatFieldAvailable(train.*(seatClass->availability), passengers)) {
            classes.push_back(*seatClass);
        }
    }
    return classes;
}

}  // namespace railgrab
