#include "receivebar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <charconv>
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
    if (expected != m_expected) {
        m_received = received;
        m_expected = expected;
        setTextVisible(expected >= 0);
        layOutCount();
        update();
        return;
    }
    const int from = fillRight(m_received, m_expected);
    const int to = fillRight(received, expected);
    m_received = received;
    // Painted at once, in one paint with the fill's new part: an update would take the event
    // loop another turn to paint it, and each paint its own exchange with the display server.
    if (from == to) {
        repaint(m_figureRect);
        return;
    }
    QRegion changed(m_figureRect);
    changed += QRect(QPoint(std::min(from, to), 1), QPoint(std::max(from, to) - 1, height() - 2));
    repaint(changed);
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
    shapeDigits();
    int figureWidth = 0;
    for (QChar digit = QLatin1Char('0'); digit <= QLatin1Char('9');
         digit = QChar(digit.unicode() + 1))
        figureWidth = std::max(figureWidth, metrics.horizontalAdvance(digit));
    figureWidth *= int(QString::number(m_expected).size());
    const int head = int(std::ceil(m_head.size().width()));
    const int tail = int(std::ceil(m_tail.size().width()));
    const int left = (width() - head - figureWidth - tail) / 2;
    m_figureRect = QRect(left + head, 0, figureWidth, height());
    // Any one digit: the line's height, and so its top, is the font's whatever the figure.
    const QRectF line = QFontMetricsF(font(), this)
                            .boundingRect(QRectF(m_figureRect), Qt::AlignRight | Qt::AlignVCenter,
                                QStringLiteral("0"));
    m_figureTopRight = QPointF(m_figureRect.x() + m_figureRect.width(), line.top());
}

// Each digit alone, as the text layout shapes it in the bar's font on this widget.
void ReceiveBar::shapeDigits()
{
    for (int digit = 0; digit < 10; ++digit) {
        QTextLayout layout(QString(QChar(u'0' + digit)), font(), this);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        m_digits[digit] = runs.size() == 1 ? runs.front() : QGlyphRun();
        m_advances[digit] = line.horizontalAdvance();
    }
}

// The received figure right-aligned, from the digits shaped once, and cut at its place as
// drawText cuts a text at its rectangle: a digit's ink may stand out of its advance.
void ReceiveBar::paintFigure(QPainter &painter) const
{
    char figure[16];
    const char *const end = std::to_chars(figure, figure + sizeof figure, m_received).ptr;
    qreal width = 0;
    for (const char *c = figure; c != end; ++c) {
        const int digit = *c - '0';
        if (digit < 0 || digit > 9 || m_digits[digit].isEmpty()) {
            // A sign, or a digit the font shapes with others: laid out as a text after all.
            painter.drawText(
                m_figureRect, Qt::AlignRight | Qt::AlignVCenter, QString::number(m_received));
            return;
        }
        width += m_advances[digit];
    }
    painter.save();
    painter.setClipRect(m_figureRect, Qt::IntersectClip);
    QPointF at(m_figureTopRight.x() - width, m_figureTopRight.y());
    for (const char *c = figure; c != end; ++c) {
        painter.drawGlyphRun(at, m_digits[*c - '0']);
        at.rx() += m_advances[*c - '0'];
    }
    painter.restore();
}

void ReceiveBar::resizeEvent(QResizeEvent *event)
{
    QProgressBar::resizeEvent(event);
    layOutCount();
}

// Only the parts the region touches are painted: a new count's region is the received figure and
// a narrow strip of the fill, away from the texts that stay and from most of the frame.
void ReceiveBar::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRegion &region = event->region();
    const QRect area = region.boundingRect();
    const QRect whole = rect();
    const QRect inside = whole.adjusted(1, 1, -1, -1);
    const int right = fillRight(m_received, m_expected);
    painter.fillRect(area & whole, palette().color(QPalette::Base));
    painter.fillRect(
        area & QRect(inside.topLeft(), QPoint(right - 1, inside.bottom())), fillColour(palette()));
    // The frame's four lines, as drawRect with a one-pixel pen draws them.
    const QColor frame = palette().color(QPalette::Mid);
    for (const QRect &line : { QRect(0, 0, width(), 1), QRect(0, height() - 1, width(), 1),
             QRect(0, 0, 1, height()), QRect(width() - 1, 0, 1, height()) }) {
        if (region.intersects(line))
            painter.fillRect(line, frame);
    }
    if (m_expected < 0)
        return;
    painter.setPen(palette().color(QPalette::Text));
    const int top = (height() - int(std::ceil(m_head.size().height()))) / 2;
    const int headLeft = m_figureRect.left() - int(std::ceil(m_head.size().width()));
    const int tailLeft = m_figureRect.right() + 1;
    // A glyph's ink may stand a little outside its text's box, a bar's height at most; on the
    // figure's side the texts end and begin with a space.
    const int margin = height();
    if (region.intersects(
            QRect(QPoint(headLeft - margin, 0), QPoint(m_figureRect.left() - 1, height()))))
        painter.drawStaticText(headLeft, top, m_head);
    if (region.intersects(m_figureRect))
        paintFigure(painter);
    if (region.intersects(
            QRect(tailLeft, 0, int(std::ceil(m_tail.size().width())) + margin, height())))
        painter.drawStaticText(tailLeft, top, m_tail);
}
