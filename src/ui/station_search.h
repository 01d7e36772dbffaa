#pragma once

#include <QObject>

class QComboBox;
class QLineEdit;

namespace railgrab {

class ServiceClient;

// One station box of the query page: an edit box over a combo box whose list the program
// fills and opens as the user types, and closes after a pick. Keys typed while the list is
// open go on to the edit box. A child of the edit box.
class StationSearch final : public QObject {
  public:
    StationSearch(ServiceClient& client, QLineEdit* edit, QComboBox* list);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnTextChanged();
    void OnPicked(int index);

    ServiceClient& client_;
    QLineEdit* edit_;
    QComboBox* list_;
};

}  // namespace railgrab
