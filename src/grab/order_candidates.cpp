#include "grab/order_candidates.h"

#include <optional>

namespace railgrab {

std::vector<OrderCandidate> OrderCandidates(const std::vector<TrainRecord>& trains,
                                            const std::vector<SeatWish>& seats,
                                            std::size_t passengers, PriorityRule rule) {
    std::vector<OrderCandidate> candidates;
    if (rule == PriorityRule::kTrainFirst) {
        for (std::size_t t = 0; t < trains.size(); ++t) {
            for (const SeatClass& seatClass : AvailableClasses(trains[t], seats, passengers)) {
                candidates.push_back({t, seatClass});
            }
        }
        return candidates;
    }
    for (const SeatWish& wish : seats) {
        const std::optional<SeatClass> seatClass = SeatClassByCode(wish.classCode);
        if (!seatClass) continue;
        for (std::size_t t = 0; t < trains.size(); ++t) {
            if (SeatFieldAvailable(trains[t].*(seatClass->availability), passengers)) {
                candidates.push_back({t, *seatClass});
            }
        }
    }
    return candidates;
}

}  // namespace railgrab
