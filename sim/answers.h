#pragma once
// The service's JSON answers: one line, UTF-8, keys in the service's order (hence
// ordered_json), always in the same envelope.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace railsim {

using OrderedJson = nlohmann::ordered_json;

std::string DumpLine(const OrderedJson& j);

// {"validateMessagesShowId":"_validatorMessage","status":..,"httpstatus":200,"data":..,
//  "messages":[..],"validateMessages":{}}
std::string Envelope(const OrderedJson& data, bool status = true,
                     const std::vector<std::string>& messages = {});
// The same envelope without "data", as refusals send it.
std::string Refusal(const std::vector<std::string>& messages, bool status = false);

// Too many queries from one address.
std::string BusyAnswer();
// An unknown path or a parameter the service dislikes.
std::string UnknownPathAnswer();

extern const char* const kJsonType;
extern const char* const kHtmlType;

// Texts the service uses in more than one answer.
namespace text {
inline constexpr const char* kNotLoggedIn = "用户未登录";
inline constexpr const char* kBusy = "网络可能存在问题，请您重试一下！";
inline constexpr const char* kSystemBusy = "系统忙，请稍后重试";
inline constexpr const char* kClosed = "当前时间不可以订票";
inline constexpr const char* kStaleTicket = "车票信息已过期，请重新查询最新车票信息";
inline constexpr const char* kUnfinishedOrder =
    "您还有未处理的订单，请您到<a href=\"../queryOrder/initNoComplete\">[未完成订单]</a>进行处理!";
inline constexpr const char* kIllegalOrder = "非法的订票请求！";
inline constexpr const char* kUnpaidOrder = "包含未付款订单";
inline constexpr const char* kQueueOverTickets = "排队人数现已超过余票数，请您选择其他席别或车次。";
// An order for more passengers than the class has tickets left.
inline constexpr const char* kTooFewTickets = "余票不足，请您选择其他席别或车次。";
inline constexpr const char* kWrongPassword = "密码输入错误。如果输错次数超过4次，用户将被锁定。";
inline constexpr const char* kNoSuchUser = "该用户不存在。";
inline constexpr const char* kCaptchaNotChecked = "验证码不正确！";
inline constexpr const char* kIllegalRequest = "非法请求";
inline constexpr const char* kOutsideSaleWindow = "选择的查询日期不在预售日期范围内";
inline constexpr const char* kPassengerMismatch = "乘车人信息有误，请核对后重新提交";
inline constexpr const char* kNotStudent = "非学生旅客不能购买学生票";
inline constexpr const char* kNoQueuedOrder = "没有排队中的订单";
inline constexpr const char* kOrderCancelled = "订单已撤销";
inline constexpr const char* kNoSuchOrder = "未找到您的未完成订单";
inline constexpr const char* kClosureNotice = "23:00-06:00系统维护时间";
}  // namespace text

}  // namespace railsim
