#pragma once

#include <QPushButton>

namespace railgrab {

// A push button that breaks its text over several lines when its box is too narrow for one:
// the delete button of the grab page is a tall, narrow box whose four characters stand two
// over two. text() stays the whole text.
class WrappedTextButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace railgrab
