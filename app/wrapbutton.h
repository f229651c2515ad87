#pragma once

#include <QPushButton>

// A push button whose caption wraps onto several lines, as a long caption on a narrow button
// does in the classic toolkit. text() stays the whole caption.
class WrapButton : public QPushButton
{
    Q_OBJECT
public:
    explicit WrapButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
