#include "grab/order_context.h"

namespace railgrab {

OrderContext TaskContextOf(const TripTask& task) {
    OrderContext context;
    if (!task.passengers.empty()) {
        const TripPassenger& passenger = task.passengers.front();
        context.passengerName = passenger.name;
        context.passengerType = passenger.typeCode;
        context.ticketType = TicketTypeCode(passenger.ticketType);
        context.idTypeCode = passenger.idTypeCode;
        context.idNo = passenger.idNo;
    }
    context.fromStationName = task.from.name;
    context.toStationName = task.to.name;
    context.fromStationTelecode = task.from.telecode;
    context.toStationTelecode = task.to.telecode;
    context.trainCode = FirstOf(task.trainCodes);
    context.trainDate = FirstOf(task.travelDates);
    context.purpose = task.purpose;
    context.seats = task.seats;
    return context;
}

}  // namespace railgrab
