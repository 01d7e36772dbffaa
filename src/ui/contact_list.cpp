/*
 * Fetches the account's passengers through the service client, keeps the records and shows one row
 * for each. Load makes the request and hands the outcome to Fill, which replaces records and rows
 * together, so row r always shows passengers_[r]. IdentityOf searches the records rather than the
 * rows.
 */
#include "ui/contact_list.h"

#include "service/service_client.h"
#include "ui/message_box.h"
#include "ui/run_then_on_page.h"
#include "ui/widget_placing.h"

namespace railgrab {
namespace {

// Carries both the outcome and the records, since the request lambda hands over a single return
// value.
struct PassengerLoad {
    StepResult result;
    std::vector<PassengerRecord> passengers;
};

}  // namespace

ContactList::ContactList(ServiceClient& client, QWidget* accountGroup)
    : QTreeWidget(accountGroup), client_(client) {
    setObjectName(QStringLiteral("超级列表框1"));
    // Inside the account group: a list starting left of the group had its first column cut.
    setGeometry(0, 200, 272, 296);
    // Fill supplies its cells by position, so a column added or moved here needs the same change
    // there.
    SetUpReportColumns(this, {{"序号", 40},
                              {"姓名", 80},
                              {"性别", 40},
                              {"乘客类型", 80},
                              {"证件类型", 60},
                              {"证件号", 150},
                              {"手机号", 100}});
}

void ContactList::Load() {
    ServiceClient* client = &client_;
    RunThenOnPage(
        this,
        [client] {
            PassengerLoad load;
            load.result = client->LoadPassengers(load.passengers);
            return load;
        },
        [this](PassengerLoad load) {
            // An empty list needs a reason, or the user would take it for an account without
            // passengers.
            if (load.result.outcome == StepOutcome::kNoAnswer) {
                ShowMessage(this, "网络错误，乘车人加载失败");
            } else if (!load.result.Ok()) {
                ShowMessage(this, "乘车人加载失败：" + FailureText(load.result));
            }
            // Runs after a failure too, so rows from an earlier load don't stay beside the error
            // message.
            Fill(std::move(load.passengers));
        });
}

void ContactList::Fill(std::vector<PassengerRecord> passengers) {
    passengers_ = std::move(passengers);
    clear();  // a login after a lapsed one lists the same passengers again
    for (std::size_t r = 0; r < passengers_.size(); ++r) {
        const PassengerRecord& p = passengers_[r];
        const QStringList cells = {
            QString::number(r + 1),
            QString::fromStdString(p.passenger_name),
            QString::fromStdString(p.sex_name),
            QString::fromStdString(p.passenger_type_name + "(" + p.passenger_type + ")"),
            QString::fromStdString(p.passenger_id_type_name + "[" + p.passenger_id_type_code + "]"),
            QString::fromStdString(p.passenger_id_no),
            QString::fromStdString(p.mobile_no)};
        // The tree owns the item from here on, and clear() deletes it on the next load.
        addTopLevelItem(new QTreeWidgetItem(cells));
    }
    // An empty list has no first item to make current.
    if (topLevelItemCount() > 0) setCurrentItem(topLevelItem(0));
}

// Compares names exactly; of two passengers with the same name the earlier in the list wins.
// Before a load, or for an unknown name, the result is nullopt, which callers must check.
std::optional<PassengerIdentity> ContactList::IdentityOf(const std::string& name) const {
    for (const PassengerRecord& p : passengers_) {
        if (p.passenger_name == name) {
            return PassengerIdentity{p.passenger_id_type_name, p.passenger_id_type_code,
                                     p.passenger_id_no};
        }
    }
    return std::nullopt;
}

}  // namespace railgrab
