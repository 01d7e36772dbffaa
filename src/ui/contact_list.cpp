// The account's passengers: loaded once after the login, published whole, then shown.
#include <QTreeWidget>

#include "service/service_client.h"
#include "ui/main_window.h"
#include "ui/run_then_on_page.h"

namespace railgrab {

void MainWindow::StartContactListThread() {
    ServiceClient* client = &client_;
    RunThenOnPage(
        this,
        [client] {
            std::vector<PassengerRecord> passengers;
            client->LoadPassengers(passengers);  // a refusal simply leaves the list empty
            return passengers;
        },
        [this](std::vector<PassengerRecord> passengers) {
            FillContactList(std::move(passengers));
        });
}

void MainWindow::FillContactList(std::vector<PassengerRecord> passengers) {
    {
        const std::lock_guard lock(passengersMutex_);
        passengers_ = passengers;
    }
    for (std::size_t r = 0; r < passengers.size(); ++r) {
        const PassengerRecord& p = passengers[r];
        const QStringList cells = {
            QString::number(r + 1),
            QString::fromStdString(p.passenger_name),
            QString::fromStdString(p.sex_name),
            QString::fromStdString(p.passenger_type_name + "(" + p.passenger_type + ")"),
            QString::fromStdString(p.passenger_id_type_name + "[" + p.passenger_id_type_code + "]"),
            QString::fromStdString(p.passenger_id_no),
            QString::fromStdString(p.mobile_no)};
        contactList_->addTopLevelItem(new QTreeWidgetItem(cells));
    }
    if (contactList_->topLevelItemCount() > 0) {
        contactList_->setCurrentItem(contactList_->topLevelItem(0));
    }
}

}  // namespace railgrab
