#pragma once

#include <QPushButton>

// A push button whose caption wraps onto several lines when it is longer than the button is
// wide. text() stays the whole caption.
class WrapButton : public QPushButton
{
    Q_OBJECT
public:
    explicit WrapButton(const QString &text, QWidget *parent = nullptr);

    static constexpr int CAPTION_FLAGS = Qt::AlignCenter | Qt::TextWordWrap;
    // Where the caption is drawn, inside the button's bevel.
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
