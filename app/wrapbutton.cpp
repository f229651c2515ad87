#include "wrapbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

WrapButton::WrapButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{ }

void WrapButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    // The caption wraps within the button; where the default font needs more lines than the
    // button is high, a smaller size keeps the whole caption in sight.
    const QRect textRect = rect().adjusted(4, 2, -4, -2);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    QFont captionFont = font();
    qreal size = captionFont.pointSizeF();
    while (size > 6) {
        captionFont.setPointSizeF(size);
        if (QFontMetrics(captionFont).boundingRect(textRect, flags, text()).height()
            <= textRect.height())
            break;
        size -= 0.5;
    }
    painter.setFont(captionFont);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(textRect, flags, text());
}
