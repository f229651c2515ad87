#pragma once

#include <QProgressBar>
#include <QStaticText>

// The receive dialog's bar: points received of the points announced, as a flat fill with the
// count over it. A new count repaints only what it changes (the fill's new part and the received
// figure) and is painted without the style: a styled bar repaints whole at each value, shades its
// fill, shapes its text anew and wakes the raster engine's threads for it. The texts that stay
// are laid out once. Its QProgressBar range and value stay fixed; text() says the count.
class ReceiveBar : public QProgressBar
{
public:
    explicit ReceiveBar(QWidget *parent = nullptr);

    // expected < 0: nothing announced yet, an empty bar without text. With no point announced
    // the bar is full.
    void showCount(int received, int expected);
    int received() const { return m_received; }
    int expected() const { return m_expected; }

    QString text() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int fillRight(int received, int expected) const;
    void layOutCount();

    int m_received = 0;
    int m_expected = -1;
    QStaticText m_head; // "受信した点: "
    QStaticText m_tail; // " / expected"
    QRect m_figureRect; // where the received figure stands, right-aligned
};
