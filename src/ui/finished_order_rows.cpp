#include "ui/finished_order_rows.h"

namespace railgrab {

const std::vector<std::pair<std::string, int>>& FinishedOrderColumns() {
    static const std::vector<std::pair<std::string, int>> columns = {
        {"订单号", 80}, {"订单日期", 120}, {"车次", 50},  {"乘车时间", 110}, {"出发站", 70},
        {"到达站", 70}, {"乘客", 60},      {"席位", 130}, {"票价", 50},      {"状态", 70}};
    return columns;
}

std::vector<std::string> FinishedOrderCells(const FinishedOrderRecord& o) {
    std::string seat = o.seatClass;
    if (!o.coachName.empty() || !o.seatName.empty()) {
        seat += "(" + o.coachName + "车" + o.seatName + ")";
    }
    return {o.sequenceNo, o.orderDate,     o.trainCode, o.trainDate, o.fromStation,
            o.toStation,  o.passengerName, seat,        o.price,     o.state};
}

}  // namespace railgrab
