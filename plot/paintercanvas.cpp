#include "paintercanvas.h"

#include "printitems.h"
#include "textfit.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {
constexpr double MM_PER_INCH = 25.4;

// The first zone boundary at or after end and after start.
double nextZone(double start, double end, double zoneWidth)
{
    double boundary = std::ceil(end / zoneWidth - 1e-9) * zoneWidth;
    if (boundary <= start + 1e-9)
        boundary = (std::floor(start / zoneWidth + 1e-9) + 1) * zoneWidth;
    return boundary;
}

// The font's average character width on device, as its file gives it (OS/2's xAvgCharWidth) at
// the size the device sets it in. A Windows device's metrics give it in whole device units: on a
// printer of 300 dots per inch IPAPGothic's 19.6 dots at 10 pt as 20, which, 14 to a zone, would
// put the note nearly 6 dots further right for every zone before it than Linux's font engine does
// (33 dots, 2.8 mm, on the page).
double averageCharWidth(const QFont &font, QPaintDevice *device)
{
    const QFont onDevice(font, device);
    const QRawFont raw = QRawFont::fromFont(onDevice);
    const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    const int pixels = QFontInfo(onDevice).pixelSize();
    if (os2.size() >= 4 && raw.unitsPerEm() > 0 && pixels > 0) {
        const qint16 average = qFromBigEndian<qint16>(os2.constData() + 2);
        if (average > 0)
            return average * double(pixels) / raw.unitsPerEm();
    }
    return QFontMetricsF(font, device).averageCharWidth();
}
}

PainterCanvas::PainterCanvas(QPaintDevice *device)
    : PainterCanvas(device, device->width(), nullptr, QTransform())
{ }

PainterCanvas::PainterCanvas(
    QPaintDevice *metrics, double printableWidth, QPaintDevice *target, const QTransform &toTarget)
    : m_device(metrics)
    , m_target(target ? target : metrics)
    , m_toTarget(toTarget)
    , m_printableWidth(printableWidth)
    , m_dotsPerMmX(metrics->logicalDpiX() / MM_PER_INCH)
    , m_dotsPerMmY(metrics->logicalDpiY() / MM_PER_INCH)
{ }

PainterCanvas::~PainterCanvas()
{
    // A page that was never ended is still closed, so the device is not left half begun.
    if (m_painter.isActive())
        m_painter.end();
}

bool PainterCanvas::open()
{
    if (m_open)
        return true;
    if (m_failed)
        return false;
    if (!beginPage()) {
        m_failed = true;
        return false;
    }
    m_open = true;
    return true;
}

bool PainterCanvas::beginPage()
{
    if (!m_painter.begin(m_target))
        return false;
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setTransform(m_toTarget);
    return true;
}

void PainterCanvas::strokeLine(QPointF from, QPointF to, const QPen &pen)
{
    m_painter.setPen(pen);
    m_painter.drawLine(from, to);
}

void PainterCanvas::strokeRect(const QRectF &rect, const QPen &pen)
{
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(rect);
}

void PainterCanvas::fillText(QPointF baseline, const QString &text, const QFont &font)
{
    // The text keeps the printer's default colour.
    m_painter.setPen(QPen(Qt::black));
    m_painter.setFont(font);
    m_painter.drawText(baseline, text);
}

bool PainterCanvas::finishPage()
{
    return m_painter.end();
}

void PainterCanvas::setFontSize(double points)
{
    m_font.setPointSizeF(points);
}

QPen PainterCanvas::pen(QColor colour) const
{
    QPen pen(colour, m_lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void PainterCanvas::drawLine(QPointF from, QPointF to, QColor colour)
{
    if (!open())
        return;
    strokeLine(toDevice(from), toDevice(to), pen(colour));
}

void PainterCanvas::drawBox(QPointF corner, QPointF oppositeCorner, QColor colour)
{
    if (!open())
        return;
    strokeRect(QRectF(toDevice(corner), toDevice(oppositeCorner)).normalized(), pen(colour));
}

void PainterCanvas::printItems(const QList<PrintItem> &items)
{
    print(items, -1, 0);
}

void PainterCanvas::printItemsWithin(
    const QList<PrintItem> &items, double rightMm, double minPoints)
{
    const double edge = m_printableWidth;
    print(items, std::min(rightMm * m_dotsPerMmX, edge), minPoints);
}

void PainterCanvas::print(const QList<PrintItem> &items, double rightLimit, double minPoints)
{
    if (!open())
        return;
    const QFontMetricsF metrics(m_font, m_device);
    const double zoneWidth = averageCharWidth(m_font, m_device) * PRINT_ZONE_WIDTH;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const PrintItem &item = items[i];
        QString text = std::holds_alternative<qint64>(item.value)
            ? printedInteger(std::get<qint64>(item.value))
            : std::get<QString>(item.value);
        QFont font = m_font;
        if (rightLimit >= 0 && i == items.size() - 1 && !text.isEmpty()) {
            const FittedText fitted = fitText(text, (rightLimit - m_x) / m_dotsPerMmX,
                m_font.pointSizeF(), minPoints, [this](const QString &t, double points) {
                    QFont sized = m_font;
                    sized.setPointSizeF(points);
                    return QFontMetricsF(sized, m_device).horizontalAdvance(t) / m_dotsPerMmX;
                });
            text = fitted.text;
            font.setPointSizeF(fitted.points);
        }
        const QFontMetricsF itemMetrics(font, m_device);
        // A text set smaller stands on the line's baseline, beside the items before it.
        if (!text.isEmpty())
            fillText(QPointF(m_x, m_y + metrics.ascent()), text, font);
        const double start = m_x;
        m_x += text.isEmpty() ? 0.0 : itemMetrics.horizontalAdvance(text);
        switch (item.separator) {
        case PrintSeparator::Join:
            break;
        case PrintSeparator::NextZone:
            if (zoneWidth > 0)
                m_x = nextZone(start, m_x, zoneWidth);
            break;
        case PrintSeparator::EndOfLine:
            m_x = 0;
            m_y += metrics.height();
            break;
        }
    }
}

bool PainterCanvas::endDocument()
{
    if (!m_open)
        return false;
    m_open = false;
    return finishPage();
}
