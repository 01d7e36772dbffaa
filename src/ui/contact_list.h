#pragma once

#include <QTreeWidget>
#include <optional>
#include <string>
#include <vector>

#include "service/records.h"
#include "ui/order_setup_window.h"

namespace railgrab {

class ServiceClient;

// The account's passengers (超级列表框1, in the account group): loaded once after the login,
// then shown one row each.
class ContactList final : public QTreeWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContactList)

  public:
    ContactList(ServiceClient& client, QWidget* accountGroup);

    // Logged in: asks the service for the passengers; a refusal leaves the list empty.
    void Load();
    // The passengers as loaded, in list order.
    const std::vector<PassengerRecord>& Passengers() const { return passengers_; }
    // The identity of the first passenger named `name`.
    std::optional<PassengerIdentity> IdentityOf(const std::string& name) const;

  private:
    void Fill(std::vector<PassengerRecord> passengers);

    ServiceClient& client_;
    std::vector<PassengerRecord> passengers_;
};

}  // namespace railgrab
