#include "cut_texts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <vector>

#include "ui/wrapped_text_button.h"

namespace railgrab::testing {
namespace {

// Qt keeps the controls' own style option set-up protected; these open it, so that the text's
// room is measured from the very option the control paints with.
struct OpenLineEdit : QLineEdit {
    using QLineEdit::initStyleOption;
};
struct OpenGroupBox : QGroupBox {
    using QGroupBox::initStyleOption;
};
struct OpenPushButton : QPushButton {
    using QPushButton::initStyleOption;
};
struct OpenCheckBox : QCheckBox {
    using QCheckBox::initStyleOption;
};
struct OpenRadioButton : QRadioButton {
    using QRadioButton::initStyleOption;
};
struct OpenHeaderView : QHeaderView {
    using QHeaderView::initStyleOptionForIndex;
};

// QLineEdit keeps this much space between its contents rectangle and the text on either side.
constexpr int kLineEditMargin = 2;

// One text as its control paints it.
struct TextPlace {
    const QWidget* owner = nullptr;      // the control the text belongs to
    const QWidget* paintedOn = nullptr;  // the widget whose coordinates `room` and `ink` are in
    QString part;                        // which of the control's texts, when it has several
    QRect room;                          // where the style lets the text go
    QRect ink;                           // where the text lands
    QRect shown;                         // the part of `ink` that should be on the screen
};

// The place the text takes when drawn in `room` with `flags`: its advance across, and down
// only as far as its glyphs reach. Chinese fonts' lines are much taller than their glyphs, and
// a line's empty top and bottom may be covered without cutting anything.
QRect InkBox(const QFontMetrics& metrics, const QRect& room, int flags, const QString& text) {
    const QRect lines = metrics.boundingRect(room, flags, text);
    QString glyphs = text;
    glyphs.remove(QLatin1Char('\n'));
    const QRect glyphBox = metrics.tightBoundingRect(glyphs);  // relative to the baseline
    const int top = lines.top() + metrics.ascent() + glyphBox.top();
    const int bottom = lines.top() + lines.height() - metrics.descent() + glyphBox.bottom();
    return QRect(QPoint(lines.left(), top), QPoint(lines.right(), bottom));
}

TextPlace Place(const QWidget* widget, const QRect& room, int flags, const QString& text) {
    TextPlace place;
    place.owner = widget;
    place.paintedOn = widget;
    place.room = room;
    place.ink = InkBox(widget->fontMetrics(), room, flags, text);
    place.shown = place.ink;
    return place;
}

void AddLabel(const QLabel* label, std::vector<TextPlace>& places) {
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (label->text().isEmpty() || rich) return;  // pictures, and rich text laid out by itself
    const int margin = label->margin();
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const int flags =
        static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    places.push_back(Place(label, room, flags, label->text()));
}

void AddLineEdit(const QLineEdit* edit, std::vector<TextPlace>& places) {
    if (edit->displayText().isEmpty()) return;
    QStyleOptionFrame option;
    (edit->*(&OpenLineEdit::initStyleOption))(&option);
    const QRect contents = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .marginsRemoved(edit->textMargins());
    const QRect room = contents.adjusted(kLineEditMargin, 0, -kLineEditMargin, 0);
    // The shown text: a password box's dots, not the password.
    places.push_back(Place(edit, room, static_cast<int>(edit->alignment()), edit->displayText()));
}

void AddGroupTitle(const QGroupBox* group, std::vector<TextPlace>& places) {
    if (group->title().isEmpty()) return;
    QStyleOptionGroupBox option;
    (group->*(&OpenGroupBox::initStyleOption))(&option);
    const QRect room = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                      QStyle::SC_GroupBoxLabel, group);
    places.push_back(Place(group, room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                           group->title()));
}

void AddButton(const QAbstractButton* button, std::vector<TextPlace>& places) {
    if (button->text().isEmpty()) return;
    QStyle* style = button->style();
    const int leftMiddle = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        QStyleOptionButton option;
        (push->*(&OpenPushButton::initStyleOption))(&option);
        const QRect room = style->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        // A button that breaks its text over lines is measured with the text broken.
        const int wrap = dynamic_cast<const WrappedTextButton*>(push) ? Qt::TextWrapAnywhere : 0;
        places.push_back(
            Place(push, room, Qt::AlignCenter | Qt::TextShowMnemonic | wrap, push->text()));
    } else if (const auto* check = qobject_cast<const QCheckBox*>(button)) {
        QStyleOptionButton option;
        (check->*(&OpenCheckBox::initStyleOption))(&option);
        const QRect room = style->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        places.push_back(Place(check, room, leftMiddle, check->text()));
    } else if (const auto* radio = qobject_cast<const QRadioButton*>(button)) {
        QStyleOptionButton option;
        (radio->*(&OpenRadioButton::initStyleOption))(&option);
        const QRect room = style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        places.push_back(Place(radio, room, leftMiddle, radio->text()));
    } else if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
        // A tool button's text has the room its size hint leaves around the text.
        const QSize text = tool->fontMetrics().size(Qt::TextShowMnemonic, tool->text());
        const QSize frame = (tool->sizeHint() - text) / 2;
        const QRect room =
            tool->rect().adjusted(frame.width(), frame.height(), -frame.width(), -frame.height());
        places.push_back(Place(tool, room, Qt::AlignCenter | Qt::TextShowMnemonic, tool->text()));
    }
}

void AddHeaderSections(const QHeaderView* header, std::vector<TextPlace>& places) {
    if (header->orientation() != Qt::Horizontal || header->model() == nullptr) return;
    const QWidget* viewport = header->viewport();
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical) || header->sectionSize(logical) <= 0) continue;
        QStyleOptionHeader option;
        (header->*(&OpenHeaderView::initStyleOptionForIndex))(&option, logical);
        if (option.text.isEmpty()) continue;
        option.rect = QRect(header->sectionViewportPosition(logical), 0,
                            header->sectionSize(logical), viewport->height());
        // A section scrolled out of the list's view is not cut: scrolling shows it.
        if (!option.rect.intersects(viewport->rect())) continue;
        const QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        TextPlace place =
            Place(viewport, room, static_cast<int>(option.textAlignment), option.text);
        place.owner = header;
        place.part = QStringLiteral("section “%1”").arg(option.text);
        place.shown = place.ink & viewport->rect();
        places.push_back(place);
    }
}

std::vector<TextPlace> TextPlaces(const QWidget* widget) {
    std::vector<TextPlace> places;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) AddLabel(label, places);
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) AddLineEdit(edit, places);
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) AddGroupTitle(group, places);
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        AddButton(button, places);
    }
    if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
        AddHeaderSections(header, places);
    }
    return places;
}

// The control's name, or for a control without one (a caption, a picker's edit box) the
// nearest named control around it with the control's kind and text.
QString NameOf(const QWidget* widget) {
    const QString own = widget->objectName();
    if (!own.isEmpty() && !own.startsWith(QStringLiteral("qt_"))) return own;
    QString around;
    for (const QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QStringLiteral("qt_"))) {
            around = w->objectName();
            break;
        }
    }
    QString name =
        around + QLatin1Char('/') + QString::fromLatin1(widget->metaObject()->className());
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        name += QStringLiteral("“%1”").arg(label->text());
    }
    return name;
}

QRect InWindow(const QWidget* widget, const QRect& rect) {
    return rect.translated(widget->mapTo(widget->window(), QPoint(0, 0)));
}

// Whether `above` is painted after `below` where both lie: a child after its parent, and of
// two controls side by side the one later in the stacking order of the control holding both.
bool PaintedAbove(const QWidget* above, const QWidget* below) {
    if (below->isAncestorOf(above)) return true;
    const QWidget* belowBranch = below;
    while (belowBranch->parentWidget() != nullptr &&
           !belowBranch->parentWidget()->isAncestorOf(above)) {
        belowBranch = belowBranch->parentWidget();
    }
    const QWidget* common = belowBranch->parentWidget();
    if (common == nullptr) return false;
    const QWidget* aboveBranch = above;
    while (aboveBranch->parentWidget() != common) aboveBranch = aboveBranch->parentWidget();
    const QObjectList& stacking = common->children();
    return stacking.indexOf(aboveBranch) > stacking.indexOf(belowBranch);
}

// Whether `widget` itself (its children aside) paints any pixel within `area`, in its own
// coordinates: a container or an empty transparent label covers nothing.
bool PaintsWithin(QWidget* widget, const QRect& area) {
    QImage canvas(widget->size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    widget->render(&canvas, QPoint(), QRegion(area), QWidget::RenderFlags());
    const QRect inside = area & canvas.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qAlpha(canvas.pixel(x, y)) != 0) return true;
        }
    }
    return false;
}

// What keeps the text from being seen whole, or nothing.
QString WhatCuts(const TextPlace& place) {
    const auto size = [](const QRect& r) {
        return QStringLiteral("%1×%2").arg(r.width()).arg(r.height());
    };
    if (!place.room.contains(place.ink)) {
        return QStringLiteral("needs %1, has %2").arg(size(place.ink), size(place.room));
    }
    if (place.shown.isEmpty()) return {};
    const QWidget* painted = place.paintedOn;
    const QRect shown = InWindow(painted, place.shown);
    // Each widget clips its children, up to the window itself.
    for (const QWidget* w = painted; w != nullptr;
         w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (!InWindow(w, w->rect()).contains(shown)) {
            const QRect inside = InWindow(w, w->rect()) & shown;
            return QStringLiteral("clipped by %1, %2 of %3 left")
                .arg(NameOf(w), size(inside), size(shown));
        }
    }
    for (QWidget* other : painted->window()->findChildren<QWidget*>()) {
        if (other == painted || !other->isVisible() || other->window() != painted->window() ||
            other->isAncestorOf(painted) || !PaintedAbove(other, painted)) {
            continue;
        }
        const QRect overlap = InWindow(other, other->rect()) & shown;
        if (overlap.isEmpty()) continue;
        if (PaintsWithin(other, overlap.translated(-other->mapTo(other->window(), QPoint(0, 0))))) {
            return QStringLiteral("covered by %1 over %2").arg(NameOf(other), size(overlap));
        }
    }
    return {};
}

}  // namespace

QStringList CutTexts(QWidget* root) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    QStringList cut;
    for (const QWidget* widget : widgets) {
        if (!widget->isVisible()) continue;
        for (const TextPlace& place : TextPlaces(widget)) {
            const QString why = WhatCuts(place);
            if (why.isEmpty()) continue;
            QString line = NameOf(place.owner);
            if (!place.part.isEmpty()) line += QLatin1Char(' ') + place.part;
            cut << line + QStringLiteral(": ") + why;
        }
    }
    return cut;
}

}  // namespace railgrab::testing
