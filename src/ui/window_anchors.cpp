#include "ui/window_anchors.h"

#include <QWidget>
#include <array>

namespace railgrab {
namespace {

struct AnchorRule {
    const char* name;
    bool moveRight;
    bool growRight;
    bool growDown;
};

// The tab control and what fills its pages grow both ways; the grab list grows to the right
// with its delete button beside it, the log grows down; the account group and the contact
// list grow down.
constexpr std::array<AnchorRule, 15> kRules = {{
    {"高级选择夹1", false, true, true},
    {"分组框1", false, false, true},
    {"超级列表框1", false, false, true},
    {"分组框2", false, true, true},
    {"高级表格1", false, true, true},
    {"分组框3", false, true, false},
    {"超级列表框2", false, true, false},
    {"超级按钮10", true, false, false},
    {"分组框4", false, false, true},
    {"编辑框5", false, false, true},
    {"分组框5", false, true, true},
    {"分组框6", false, true, false},
    {"超级列表框3", false, true, false},
    {"分组框9", false, true, true},
    {"超级列表框4", false, true, true},
}};

}  // namespace

void WindowAnchors::Capture(const QWidget* window) {
    anchored_.clear();
    for (const AnchorRule& rule : kRules) {
        for (QWidget* widget : window->findChildren<QWidget*>(QString::fromUtf8(rule.name))) {
            anchored_.push_back(
                {widget, widget->geometry(), rule.moveRight, rule.growRight, rule.growDown});
        }
    }
}

void WindowAnchors::Apply(QSize grownBy) const {
    const int dw = qMax(0, grownBy.width());
    const int dh = qMax(0, grownBy.height());
    for (const Anchored& a : anchored_) {
        if (a.widget.isNull()) continue;
        QRect place = a.start;
        if (a.moveRight) place.translate(dw, 0);
        if (a.growRight) place.setWidth(place.width() + dw);
        if (a.growDown) place.setHeight(place.height() + dh);
        a.widget->setGeometry(place);
    }
}

}  // namespace railgrab
