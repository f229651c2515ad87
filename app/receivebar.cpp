/*
 * Paints a flat progress bar whose count is split into three parts: a fixed head, the changing
 * received figure and a fixed tail. showCount compares old and new state and asks for the smallest
 * repaint; layOutCount sets the figure's rectangle, which both showCount and paintEvent rely on,
 * so it has to run again whenever the announced number or the size changes.
 */
#include "receivebar.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QColor fillColour(const QPalette &palette)
{
    // Light enough for the count's text to read over it as over the empty part.
    const QColor base = palette.color(QPalette::Base);
    const QColor highlight = palette.color(QPalette::Highlight);
    // Goes two fifths of the way from base to highlight: 255 towards 55 gives 255 - 200 * 2 / 5 =
    // 175.
    const auto mix = [](int a, int b) { return a + (b - a) * 2 / 5; };
    return QColor(mix(base.red(), highlight.red()), mix(base.green(), highlight.green()),
        mix(base.blue(), highlight.blue()));
}

} // namespace

ReceiveBar::ReceiveBar(QWidget *parent)
    : QProgressBar(parent)
{
    setRange(0, 1);
    setValue(0);
    setTextVisible(false);
    // Every pixel is painted here: nothing behind the bar is painted with it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_head.setTextFormat(Qt::PlainText);
    m_tail.setTextFormat(Qt::PlainText);
    m_head.setText(QStringLiteral("受信した点: "));
}

QString ReceiveBar::text() const
{
    if (m_expected < 0)
        return {};
    return QStringLiteral("受信した点: %1 / %2").arg(m_received).arg(m_expected);
}

void ReceiveBar::showCount(int received, int expected)
{
    if (received == m_received && expected == m_expected)
        return;
    // Another announced number changes the tail, the figure's width and the scale of the fill, so
    // everything is laid out and painted anew.
    if (expected != m_expected) {
        m_received = received;
        m_expected = expected;
        setTextVisible(expected >= 0);
        layOutCount();
        update();
        return;
    }
    // Worked out before m_received is overwritten, or the old edge would be lost.
    const int from = fillRight(m_received, m_expected);
    const int to = fillRight(received, expected);
    m_received = received;
    // The fill can also shrink, hence min and max. QRect's corner points are inclusive, so the
    // last changed column is one less than the larger edge.
    if (from != to)
        update(QRect(QPoint(std::min(from, to), 1), QPoint(std::max(from, to) - 1, height() - 2)));
    update(m_figureRect);
}

// The x just past the fill, inside the one-pixel frame.
int ReceiveBar::fillRight(int received, int expected) const
{
    const int inner = std::max(width() - 2, 0);
    if (expected < 0)
        return 1;
    if (expected == 0)
        return 1 + inner;
    // With a width of 202, 30 of 120 points give 1 + 200 * 30 / 120 = 51. The 64-bit product
    // cannot overflow, and clamping keeps surplus points inside the frame.
    return 1 + int(qint64(inner) * std::clamp(received, 0, expected) / expected);
}

// The count is centred as a whole for the widest received figure it can show, so that a new
// figure changes only its own place.
void ReceiveBar::layOutCount()
{
    if (m_expected < 0)
        return;
    const QFontMetrics metrics(font());
    m_tail.setText(QStringLiteral(" / %1").arg(m_expected));
    m_head.prepare(QTransform(), font());
    m_tail.prepare(QTransform(), font());
    int figureWidth = 0;
    for (QChar digit = QLatin1Char('0'); digit <= QLatin1Char('9');
         digit = QChar(digit.unicode() + 1))
        figureWidth = std::max(figureWidth, metrics.horizontalAdvance(digit));
    // An expected 120 reserves three of the widest digits.
    figureWidth *= int(QString::number(m_expected).size());
    const int head = int(std::ceil(m_head.size().width()));
    const int tail = int(std::ceil(m_tail.size().width()));
    const int left = (width() - head - figureWidth - tail) / 2;
    m_figureRect = QRect(left + head, 0, figureWidth, height());
}

void ReceiveBar::resizeEvent(QResizeEvent *event)
{
    QProgressBar::resizeEvent(event);
    layOutCount();
}

void ReceiveBar::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect whole = rect();
    const QRect inside = whole.adjusted(1, 1, -1, -1);
    const int right = fillRight(m_received, m_expected);
    painter.fillRect(whole, palette().color(QPalette::Base));
    // When fillRight gives 1, the rectangle has zero width and no fill is drawn.
    painter.fillRect(
        QRect(inside.topLeft(), QPoint(right - 1, inside.bottom())), fillColour(palette()));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(whole.adjusted(0, 0, -1, -1));
    if (m_expected < 0)
        return;
    painter.setPen(palette().color(QPalette::Text));
    const int top = (height() - int(std::ceil(m_head.size().height()))) / 2;
    // When only the figure's rectangle is dirty, neither static text is drawn again.
    const QRect area = event->rect();
    if (area.left() < m_figureRect.left())
        painter.drawStaticText(
            m_figureRect.left() - int(std::ceil(m_head.size().width())), top, m_head);
    if (area.intersects(m_figureRect))
        painter.drawText(
            m_figureRect, Qt::AlignRight | Qt::AlignVCenter, QString::number(m_received));
    if (area.right() > m_figureRect.right())
        painter.drawStaticText(m_figureRect.right() + 1, top, m_tail);
}
