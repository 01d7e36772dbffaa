#pragma once

#include <functional>
#include <initializer_list>

class QWidget;

namespace railgrab {

// Runs `action` when one of `keys` (Qt::Key values, without modifiers) is pressed while
// `target` has the focus, before the control's own handling of the key, which then does not
// see it. The filter is a child of `target`.
void OnKeys(QWidget* target, std::initializer_list<int> keys, std::function<void()> action);

}  // namespace railgrab
