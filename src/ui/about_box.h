#pragma once

#include <QDialog>

namespace railgrab {

// 关于: the program's name, version and copyright, and the licence text it is shipped under.
// Opened window-modal with open(); deletes itself when closed.
class AboutBox final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutBox)

  public:
    explicit AboutBox(QWidget* parent);
};

}  // namespace railgrab
