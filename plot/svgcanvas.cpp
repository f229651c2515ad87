/*
 * Writes one report page as SVG markup into a byte array in memory. The page opens with a sheet
 * and a shifted group; each line, box and text then goes into that group as an element of its own,
 * and finishing the page closes what was opened. Coordinates stay in dots throughout, because the
 * viewBox counts dots while the outer size is in millimetres. An image that is never painted
 * supplies the resolution at which fonts are resolved.
 */
#include "svgcanvas.h"

#include <QFontInfo>

namespace {

constexpr double METRES_PER_INCH = 0.0254;
constexpr double POINTS_PER_INCH = 72.0;
const QString SVG = QStringLiteral("http://www.w3.org/2000/svg");

// Two decimals with a point whatever the locale, as SVG needs: 7016 dots at 600 per inch are
// written as 297.01 mm.
QString number(double value)
{
    return QString::number(value, 'f', 2);
}

// An image of resolution dots per inch, never drawn on.
QImage metricsImage(int resolution)
{
    // One pixel is enough, since only the density counts: 600 dots per inch become 23622 dots per
    // metre.
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(resolution / METRES_PER_INCH));
    image.setDotsPerMeterY(qRound(resolution / METRES_PER_INCH));
    return image;
}

} // namespace

// The order of the bases in the class, not this list, has m_metrics built before PainterCanvas
// receives its address.
SvgCanvas::SvgCanvas(int resolution, const QSizeF &paperDots, const QRectF &printableDots)
    : SvgMetrics { metricsImage(resolution) }
    , PainterCanvas(&m_metrics, printableDots.width(), nullptr, QTransform())
    , m_resolution(resolution)
    , m_paper(paperDots)
    , m_printable(printableDots)
{ }

bool SvgCanvas::beginPage()
{
    m_xml.setAutoFormatting(true);
    m_xml.writeStartDocument();
    // Declared ahead of the root element, so that svg carries it and the names need no prefix.
    m_xml.writeDefaultNamespace(SVG);
    m_xml.writeStartElement(SVG, QStringLiteral("svg"));
    m_xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    const double mmPerDot = 25.4 / m_resolution;
    m_xml.writeAttribute(QStringLiteral("width"), number(m_paper.width() * mmPerDot) + "mm");
    m_xml.writeAttribute(QStringLiteral("height"), number(m_paper.height() * mmPerDot) + "mm");
    m_xml.writeAttribute(QStringLiteral("viewBox"),
        QStringLiteral("0 0 %1 %2").arg(number(m_paper.width()), number(m_paper.height())));
    m_xml.writeTextElement(QStringLiteral("title"), QStringLiteral("ＱＥＬＶＯ"));
    // The sheet, white as the paper the page is printed on.
    m_xml.writeEmptyElement(QStringLiteral("rect"));
    m_xml.writeAttribute(QStringLiteral("width"), number(m_paper.width()));
    m_xml.writeAttribute(QStringLiteral("height"), number(m_paper.height()));
    m_xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("#ffffff"));
    // Stays open until finishPage, so what is drawn in between is placed from the printable area's
    // corner.
    m_xml.writeStartElement(QStringLiteral("g"));
    m_xml.writeAttribute(QStringLiteral("transform"),
        QStringLiteral("translate(%1 %2)").arg(number(m_printable.x()), number(m_printable.y())));
    return true;
}

// Must directly follow the start of an element, while the writer still accepts attributes. Only
// the pen's colour and width are used.
void SvgCanvas::strokeAttributes(const QPen &pen)
{
    m_xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
    m_xml.writeAttribute(QStringLiteral("stroke"), pen.color().name());
    m_xml.writeAttribute(QStringLiteral("stroke-width"), number(pen.widthF()));
    m_xml.writeAttribute(QStringLiteral("stroke-linecap"), QStringLiteral("round"));
    m_xml.writeAttribute(QStringLiteral("stroke-linejoin"), QStringLiteral("round"));
}

void SvgCanvas::strokeLine(QPointF from, QPointF to, const QPen &pen)
{
    m_xml.writeEmptyElement(QStringLiteral("line"));
    m_xml.writeAttribute(QStringLiteral("x1"), number(from.x()));
    m_xml.writeAttribute(QStringLiteral("y1"), number(from.y()));
    m_xml.writeAttribute(QStringLiteral("x2"), number(to.x()));
    m_xml.writeAttribute(QStringLiteral("y2"), number(to.y()));
    strokeAttributes(pen);
}

void SvgCanvas::strokeRect(const QRectF &rect, const QPen &pen)
{
    m_xml.writeEmptyElement(QStringLiteral("rect"));
    m_xml.writeAttribute(QStringLiteral("x"), number(rect.x()));
    m_xml.writeAttribute(QStringLiteral("y"), number(rect.y()));
    m_xml.writeAttribute(QStringLiteral("width"), number(rect.width()));
    m_xml.writeAttribute(QStringLiteral("height"), number(rect.height()));
    strokeAttributes(pen);
}

void SvgCanvas::fillText(QPointF baseline, const QString &text, const QFont &font)
{
    m_xml.writeStartElement(QStringLiteral("text"));
    m_xml.writeAttribute(QStringLiteral("x"), number(baseline.x()));
    m_xml.writeAttribute(QStringLiteral("y"), number(baseline.y()));
    // Names the family the font resolves to on the metrics image, which may differ from the one
    // requested.
    m_xml.writeAttribute(
        QStringLiteral("font-family"), QFontInfo(QFont(font, &m_metrics)).family());
    // Dots again: 12 points at 600 per inch give 100. The font needs a size set in points, as
    // pointSizeF is -1 for one set in pixels.
    m_xml.writeAttribute(
        QStringLiteral("font-size"), number(font.pointSizeF() * m_resolution / POINTS_PER_INCH));
    // Without this, runs of spaces would collapse and shift the text after them.
    m_xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    m_xml.writeCharacters(text);
    m_xml.writeEndElement();
}

bool SvgCanvas::finishPage()
{
    m_xml.writeEndElement(); // g
    m_xml.writeEndElement(); // svg
    m_xml.writeEndDocument();
    // The writer remembers an earlier failure, so one check here covers the whole page.
    return !m_xml.hasError();
}
