#include "ui/wrapped_text_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace railgrab {
namespace {

// The text in as few lines as fit the width, with the characters shared out evenly
// ("删除列表" in a box two characters wide: "删除" over "列表").
QString Balanced(const QString& text, const QFontMetrics& metrics, int width) {
    const qsizetype length = text.size();
    for (qsizetype lines = 1; lines <= length; ++lines) {
        const qsizetype perLine = (length + lines - 1) / lines;
        QStringList parts;
        bool fits = true;
        for (qsizetype at = 0; at < length; at += perLine) {
            parts << text.mid(at, perLine);
            fits = fits && metrics.horizontalAdvance(parts.back()) <= width;
        }
        if (fits) return parts.join(QLatin1Char('\n'));
    }
    return text;  // not even one character fits: leave it to the clipping
}

}  // namespace

void WrappedTextButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString text = option.text;
    option.text.clear();  // the frame and focus from the style, the text drawn below
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect box = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(box, Qt::AlignCenter, Balanced(text, fontMetrics(), box.width()));
}

}  // namespace railgrab
