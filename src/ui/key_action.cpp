#include "ui/key_action.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>
#include <utility>
#include <vector>

namespace railgrab {
namespace {

class KeyAction final : public QObject {
  public:
    KeyAction(QWidget* target, std::vector<int> keys, std::function<void()> action)
        : QObject(target), keys_(std::move(keys)), action_(std::move(action)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter counts as Enter; with any other modifier it is another key.
        if ((key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) != Qt::NoModifier) {
            return false;
        }
        for (const int wanted : keys_) {
            if (key->key() == wanted) {
                action_();
                return true;
            }
        }
        return false;
    }

  private:
    const std::vector<int> keys_;
    const std::function<void()> action_;
};

}  // namespace

void OnKeys(QWidget* target, std::initializer_list<int> keys, std::function<void()> action) {
    target->installEventFilter(new KeyAction(target, std::vector<int>(keys), std::move(action)));
}

}  // namespace railgrab
