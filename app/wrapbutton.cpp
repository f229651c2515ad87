/*
 * Paints a push button whose caption wraps: the style draws the button with its text removed, then
 * the caption is drawn over it inside captionRect().
 */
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

    // The caption wraps within the button, at the button's own font.
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(captionRect(), CAPTION_FLAGS, text());
}

QRect WrapButton::captionRect() const
{
    // A 100 by 40 button leaves 92 by 36 for the caption.
    return rect().adjusted(4, 2, -4, -2);
}
