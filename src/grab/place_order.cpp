#include "grab/place_order.h"

#include <utility>
#include <vector>

#include "grab/stop_aware_sleep.h"
#include "service/answer_parsers.h"
#include "service/seat_choice.h"
#include "service/service_client.h"

namespace railgrab {

namespace {

constexpr int kUserCheckPasses = 4;
constexpr int kQueueCountAttempts = 4;
constexpr int kOrderNumberAsks = 3;
constexpr int kOrderLookups = 3;

OrderResult Bought() {
    return {OrderOutcome::kBought, "成功"};
}
OrderResult NotLoggedIn() {
    return {OrderOutcome::kNotLoggedIn, kNotLoggedIn};
}
OrderResult Refused(std::string text) {
    return {OrderOutcome::kRefused, std::move(text)};
}
OrderResult CheckByHand(std::string text) {
    return {OrderOutcome::kCheckByHand, std::move(text)};
}

// The second check of pass 1 goes direct like the first; later passes try through a proxy,
// in case the direct address is being throttled. A lapsed login ends the passes at once: no
// retry brings it back. Gives the last check's result.
StepResult CheckUserInPasses(ServiceClient& client) {
    StepResult result;
    for (int pass = 1; pass <= kUserCheckPasses; ++pass) {
        client.CheckUser();  // warms the session; its answer does not decide anything
        result = pass == 1 ? client.CheckUser() : client.CheckUserViaProxy();
        if (result.Ok() || result.outcome == StepOutcome::kNotLoggedIn) return result;
    }
    return result;
}

// Each passenger's choice in the order: the task's for the first one, none for the others.
std::vector<std::string> PassengerChoices(const OrderContext& context) {
    std::vector<std::string> choices(context.passengers.size());
    if (!choices.empty()) choices.front() = context.seatChoice;
    return choices;
}

// After a queue entry that may or may not have queued the order: the unpaid-order list tells
// which. An order still in the service's queue may yet be listed or refused, so it is asked
// again, like a lookup without an answer.
OrderResult LookForQueuedOrder(ServiceClient& client, const OrderContext& context,
                               const OrderSettings& settings) {
    // The service takes an order for everyone or no one: the first passenger's ticket on the
    // train and day stands for the whole order.
    const std::string firstPassenger =
        context.passengers.empty() ? std::string() : context.passengers.front().name;
    const WantedOrder wanted{context.trainCode, context.trainDate, firstPassenger};
    for (int lookup = 1;; ++lookup) {
        const OrderPresence presence = client.LookForOrder(wanted);
        if (presence == OrderPresence::kListed) return Bought();
        if (presence == OrderPresence::kAbsent) {
            return {OrderOutcome::kNotQueued, "确认进入队列无应答,未查询到订单"};
        }
        if (lookup == kOrderLookups) return CheckByHand("确认进入队列无应答,请手动查看购票结果!");
        PauseUnlessStopped({}, settings.orderLookupPause);
    }
}

}  // namespace

OrderResult PlaceOrder(ServiceClient& client, OrderContext& context,
                       const OrderSettings& settings) {
    const StepResult checked = CheckUserInPasses(client);
    if (checked.outcome == StepOutcome::kNotLoggedIn) return NotLoggedIn();
    if (!checked.Ok()) return Refused("核查用户失败");

    const bool student = context.purpose == TicketPurpose::kStudent;
    StepResult result = client.SubmitOrderRequest(
        context.secretStr, context.trainDate, settings.backTrainDate, student ? "0X00" : "ADULT",
        context.fromStationName, context.toStationName);
    if (result.outcome == StepOutcome::kNotLoggedIn) return NotLoggedIn();
    if (!result.Ok()) return Refused("提交订单请求失败!失败原因:" + FailureText(result));

    result = client.LoadOrderPage(context.token, context.pageLeftTicketStr, context.pageTrainDate,
                                  context.keyCheckIsChange);
    if (result.outcome == StepOutcome::kNotLoggedIn) return NotLoggedIn();
    if (!result.Ok()) return Refused("初始化信息失败!");

    SeatChoiceFlags choiceFlags;
    result = client.CheckOrderInfo(context.seatType, context.passengers, context.passengerTicketStr,
                                   context.oldPassengerStr, context.token, choiceFlags);
    if (result.outcome == StepOutcome::kNotLoggedIn) return NotLoggedIn();
    if (!result.Ok()) return Refused("检查订单信息失败!失败原因:" + FailureText(result));
    // The order check says which seats and berths may be chosen on this train and class; a
    // choice it does not allow is left out rather than risking a refusal of the whole order.
    const ChoiceFields choice =
        ChoiceFieldsFor(choiceFlags, context.seatType, PassengerChoices(context));

    for (int attempt = 1;; ++attempt) {
        // The query's leftTicket, not the page's: that is what the queue counts against.
        result = client.GetQueueCount(context.pageTrainDate, context.trainNo, context.trainCode,
                                      context.seatType, context.fromStationTelecode,
                                      context.toStationTelecode, context.leftTicket, "00",
                                      context.token);
        if (result.Ok()) break;
        if (result.outcome == StepOutcome::kNotLoggedIn) return NotLoggedIn();
        if (attempt == kQueueCountAttempts) {
            return Refused("获取队列数量失败!失败原因:" + FailureText(result));
        }
    }

    result = client.ConfirmSingleForQueue(context.passengerTicketStr, context.oldPassengerStr, "",
                                          "00", context.keyCheckIsChange, context.pageLeftTicketStr,
                                          context.trainLocation, choice.chooseSeats,
                                          choice.seatDetailType, "00", "N", context.token);
    // Without an answer, or with one that is neither a success nor a refusal, the request may
    // have queued the order: this is no refusal after which another class may be tried. A kept
    // connection that the service closed behind the queue count ends this way too, without
    // the request having gone out.
    if (result.outcome == StepOutcome::kNoAnswer || result.outcome == StepOutcome::kUnreadable) {
        return LookForQueuedOrder(client, context, settings);
    }
    // The service queues nothing for a session it no longer knows; every class would meet
    // the same answer.
    if (result.outcome == StepOutcome::kNotLoggedIn) return NotLoggedIn();
    if (!result.Ok()) return Refused("确认进入队列失败!失败原因:" + FailureText(result));

    // From here an order may be queued, so failures ask the user to look rather than retry.
    for (int ask = 1;; ++ask) {
        context.orderId = client.QueryOrderWaitTime("dc", context.token);
        if (!context.orderId.empty()) break;
        PauseUnlessStopped({}, settings.orderNumberWait);
        if (ask == kOrderNumberAsks) {
            return CheckByHand("确认订单等待时间失败,请手动查看购票结果!");
        }
    }

    if (client.ResultOrderForDcQueue(context.orderId, context.token).Ok()) return Bought();
    return CheckByHand("获取单程队列订单结果失败,请手动查看购票结果!");
}

}  // namespace railgrab
