#pragma once

#include <QDialog>
#include <QMetaType>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "grab/trip_task.h"
#include "service/records.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace railgrab {

class CompanionTable;

// A passenger's identity as the contact list holds it: the document type's name and code, and
// the document number.
struct PassengerIdentity {
    std::string idTypeName;  // "中国居民身份证"
    std::string idTypeCode;  // "1"
    std::string idNo;
};

// What the order setup window is opened with: the picked grid row's cells as they stand
// (station cells hold the station text, a line break and a time), the grid's other trains,
// the travel date and the last day on sale, the account's passengers, and a lookup into the
// contact list.
struct OrderSetupInput {
    std::string trainCode;
    std::vector<std::string> otherTrainCodes;  // the grid's other trains, in the grid's order
    std::string travelDate;                    // yyyy-MM-dd
    std::string lastSaleDate;                  // yyyy-MM-dd; none: no alternative dates
    std::string fromCell;
    std::string toCell;
    std::vector<PassengerRecord> passengers;
    std::function<std::optional<PassengerIdentity>(const std::string& name)> findIdentity;
};

// The dialog that turns a train row into a grab task: passenger, ticket type, the seat
// classes in the order the user ticks them, and a berth or seat position for the classes
// that have one; then the trip around it: the passengers travelling along (each with a ticket
// type), other trains of the grid and the following days on sale, each taken after the
// picked one in list order, and which of trains and seat classes comes first. The berth or
// seat position is the picked passenger's; the others take any. It builds the task value;
// the grab list formats it. Opened window-modal with open(), so the caller (and a test) is
// never blocked; it deletes itself when closed.
class OrderSetupWindow final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderSetupWindow)

  public:
    OrderSetupWindow(QWidget* parent, OrderSetupInput input);

  signals:
    // The new grab task.
    void taskConfirmed(const railgrab::TripTask& task);

  private:
    void BuildLayout();
    void OnPassengerPicked(int index);
    void OnSeatClassClicked(QCheckBox* box);
    void OnConfirmClicked();
    void ShowSeatOrder();
    // The seat wishes as the boxes stand: the ticked classes with the chosen place.
    std::vector<SeatWish> SeatWishes() const;
    // The ticked passengers of 同行乘客表 with their identities from the contact list; nothing
    // when the list lacks one of them.
    std::optional<std::vector<TripPassenger>> Companions() const;
    TripTask ConfirmedTask(std::vector<TripPassenger> companions) const;

    OrderSetupInput input_;
    std::vector<std::string> classCodes_;        // ticked seat classes, in ticking order
    std::optional<PassengerIdentity> identity_;  // of the passenger picked in 组合框1
    QLineEdit* trainCode_ = nullptr;             // 编辑框1
    QLineEdit* travelDate_ = nullptr;            // 编辑框2
    QLineEdit* fromStation_ = nullptr;           // 编辑框3
    QLineEdit* toStation_ = nullptr;             // 编辑框4
    QComboBox* passenger_ = nullptr;             // 组合框1
    QComboBox* ticketType_ = nullptr;            // 组合框2
    QLineEdit* idType_ = nullptr;                // 编辑框5
    QLineEdit* idNo_ = nullptr;                  // 编辑框6
    std::array<QCheckBox*, 8> seatClasses_{};    // 选择框1 .. 选择框8
    QComboBox* berth_ = nullptr;                 // 组合框3
    QComboBox* seatPosition_ = nullptr;          // 组合框4
    QLabel* seatOrder_ = nullptr;                // 透明标签13
    CompanionTable* companions_ = nullptr;       // 同行乘客表
    QListWidget* otherTrains_ = nullptr;         // 备选车次列表
    QListWidget* otherDates_ = nullptr;          // 备选日期列表
    QComboBox* priority_ = nullptr;              // 优先规则框
};

}  // namespace railgrab

Q_DECLARE_METATYPE(railgrab::TripTask)
