#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace railgrab {

// When worker `k` (from 0) of the `n` workers of a task sends its first query: k/n of a poll
// `period` after `start`, so that the task's queries fall evenly over the period instead of in
// one bunch, and a seat released at any moment is seen within about period/n.
std::chrono::steady_clock::time_point FirstQueryTime(std::chrono::steady_clock::time_point start,
                                                     std::chrono::milliseconds period, int k,
                                                     int n);

// The date of a trip that query number `query` (from 0) of worker `k` of its task asks about:
// the worker starts on date k mod d and takes the next date with each query. The task's n
// workers query k/n of a period apart, so each date is polled about n/d times a period, about
// d/n of a period apart (exactly when n mod d is 1), and each worker's queries cover every
// date. The empty text for a trip without dates.
std::string QueryDate(const std::vector<std::string>& dates, int k, std::uint64_t query);

// A start aimed at a moment: the first query of each task's worker 0 is to reach the service at
// `arrival` (this machine's steady clock), the others spread after it; a request needs `lead`
// from being asked for to reaching the service.
struct QueryAim {
    std::chrono::steady_clock::time_point arrival;
    std::chrono::microseconds lead{0};
};

}  // namespace railgrab
