#include "grab/order_context.h"

namespace railgrab {

OrderContext TaskContextOf(const TripTask& task) {
    OrderContext context;
    for (const TripPassenger& passenger : task.passengers) {
        context.passengers.push_back({passenger.name, passenger.typeCode,
                                      TicketTypeCode(passenger.ticketType), passenger.idTypeCode,
                                      passenger.idNo});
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

std::vector<std::string> PassengerNamesOf(const OrderContext& context) {
    std::vector<std::string> names;
    for (const OrderPassenger& passenger : context.passengers) names.push_back(passenger.name);
    return names;
}

}  // namespace railgrab
