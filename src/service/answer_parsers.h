#pragma once

// The pure halves of the service client's methods: each takes an answer already decoded into
// an internal text and returns what the method returns, so that they can be fuzzed and timed
// without a network. Every function accepts any input.

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "service/records.h"
#include "service/step_result.h"

namespace railgrab {

// Telegraph code -> position in the station list of its first station.
using TelecodeIndex = std::unordered_map<std::string, std::size_t>;
TelecodeIndex BuildTelecodeIndex(const std::vector<StationRecord>& stations);

// The first message of the answer's message list, or empty. Escapes are decoded, so a quote
// inside the message neither ends it early nor shows as \".
std::string ServiceMessage(std::string_view answer);
// The answer's data.errMsg, read the same way.
std::string ErrMsgOf(std::string_view answer);
// True when the answer reports an error through its message list.
bool HasServiceMessage(std::string_view answer);

// What the query view calls an answer that holds no list of trains.
inline constexpr const char* kUnreadableTicketAnswer = "查询失败，服务器返回的内容无法识别";

// Remaining-ticket answer for the query view: appends one record per entry of at least 33
// fields, with station names looked up. kOk (an empty list included), kRefused with the
// service's message, or kUnreadable when the answer holds no list.
StepResult ParseTrainRecords(std::string_view answer, const std::vector<StationRecord>& stations,
                             const TelecodeIndex& index, std::vector<TrainRecord>& trains);

enum class GrabParseOutcome { Message, NotFound, Found };
// Remaining-ticket answer for one grab worker: `trains` gets, for each of `trainCodes` in
// their order, the first entry whose train code field equals it; a code the answer lacks
// gets nothing. Found when it got any, NotFound when none; `message` receives the service's
// message on Message, and `trains` is then empty.
GrabParseOutcome ParseGrabTrains(std::string_view answer, std::span<const std::string> trainCodes,
                                 std::vector<TrainRecord>& trains, std::string& message);

// Passenger list answer: appends the passengers found. kOk, or kRefused with the service's
// message.
StepResult ParsePassengers(std::string_view answer, std::vector<PassengerRecord>& passengers);

// The four values the order page hands out.
struct OrderPageValues {
    std::string token;
    std::string leftTicketStr;
    std::string trainDate;  // the order's travel date in milliseconds, for FormatQueueTrainDate
    std::string keyCheckIsChange;
};
OrderPageValues ParseOrderPage(std::string_view page);

// A refusal often keeps "status":true and gives its reason in the message list, so an answer
// with a message is never a success.

// submitOrderRequest: kOk, or kRefused with the service's message (empty when it gives none).
StepResult JudgeSubmitOrder(std::string_view answer);

// A refusal's reason: data.errMsg, else the first message of the list, else empty.
std::string RefusalReason(std::string_view answer);

// confirmSingleForQueue: kOk, kRefused with the refusal's reason (empty when it gives none), or
// kUnreadable for an answer that is neither (cut short, garbled): the service may have queued
// the order.
StepResult JudgeQueueEntry(std::string_view answer);

// What a checkOrderInfo answer allows the queue entry to ask for. Only the text "Y" allows:
// a seat position for the seat type codes of choose_Seats when canChooseSeats says so, a berth
// when canChooseBeds does, the middle berth only when isCanChooseMid does too.
struct SeatChoiceFlags {
    bool canChooseSeats = false;
    std::string seatTypes;  // choose_Seats, e.g. "MOP9"
    bool canChooseBeds = false;
    bool canChooseMid = false;
};
SeatChoiceFlags ParseSeatChoiceFlags(std::string_view answer);

// getQueueCount: kOk, or kRefused with the service's message, "获取队列数量失败" (no message, or
// no verdict), "当前排队人数大于剩余票数!" or "未知错误!" (no ticket left).
StepResult JudgeQueueCount(std::string_view answer);

// queryOrderWaitTime: the order number when it is a quoted text, else empty.
std::string OrderIdOf(std::string_view answer);

// What the order list page calls an order-list answer that holds neither a list nor a message.
inline constexpr const char* kUnreadableOrderList = "订单查询失败，服务器返回的内容无法识别";
// queryMyOrder: appends one record per ticket of every order listed. kOk (an empty list
// included), kRefused with the service's message, or kUnreadable.
StepResult ParseOrderList(std::string_view answer, std::vector<FinishedOrderRecord>& orders);

// The ticket objects ({"stationTrainDTO":...}) of an order answer from `from` on, in the
// answer's order; the last one runs to the end of the answer when it is cut short.
std::vector<std::string_view> TicketObjects(std::string_view answer, std::size_t from = 0);

// queryMyOrderNoComplete: kOk when the answer lists unpaid orders, kRefused with the service's
// message (empty when the message is) when it refuses, kNoResult otherwise.
StepResult JudgeUnfinishedOrders(std::string_view answer);
// cancelNoCompleteMyOrder: kOk for a true status without a message, else kRefused with the
// refusal's reason, or "失败" when it gives none.
StepResult JudgeCancelOrder(std::string_view answer);

// Proxy-list answer: one entry per line (LF or CR LF), no entry for a final line break.
std::vector<std::string> ParseProxyList(std::string_view answer);

}  // namespace railgrab
