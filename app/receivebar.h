#pragma once

#include <QGlyphRun>
#include <QProgressBar>
#include <QStaticText>

#include <array>

// The receive dialog's bar: points received of the points announced, as a flat fill with the
// count over it. A new count repaints only what it changes (the fill's new part and the received
// figure) and is painted without the style: a styled bar repaints whole at each value, shades its
// fill, shapes its text anew and wakes the raster engine's threads for it. The texts that stay
// are laid out once, and so are the ten digits: a received figure is its digits' shaped glyphs
// put side by side where the text drawn whole would put them, with no text laid out or shaped
// for it. Its QProgressBar range and value stay fixed; text() says the count.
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
    // Where the received figure stands, right-aligned and centred from top to bottom as
    // QPainter::drawText would put it in this rectangle.
    QRect figureRect() const { return m_figureRect; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int fillRight(int received, int expected) const;
    void layOutCount();
    void shapeDigits();
    void paintFigure(QPainter &painter) const;

    int m_received = 0;
    int m_expected = -1;
    QStaticText m_head; // "受信した点: "
    QStaticText m_tail; // " / expected"
    QRect m_figureRect; // where the received figure stands, right-aligned
    std::array<QGlyphRun, 10> m_digits; // each digit's glyph, its top-left at (0, 0)
    std::array<qreal, 10> m_advances {};
    QPointF m_figureTopRight; // of the figure's line as drawText lays it out in m_figureRect
};
