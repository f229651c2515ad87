#pragma once

#include "paintercanvas.h"

#include <QByteArray>
#include <QImage>
#include <QXmlStreamWriter>

// The report's canvas as an SVG document: the page laid out as on a device of `resolution` dots
// per inch (texts measured there, line widths in its dots), on a sheet of paperDots whose
// printable area starts at printableDots, with a white sheet beneath. Lines and boxes are SVG
// lines and rectangles, texts SVG texts in the page's font.
// The image whose dots and fonts the SVG page is measured in, made before the canvas that
// measures with it.
struct SvgMetrics
{
    QImage m_metrics;
};

class SvgCanvas : private SvgMetrics, public PainterCanvas
{
public:
    SvgCanvas(int resolution, const QSizeF &paperDots, const QRectF &printableDots);

    // The document, once endDocument() has finished it.
    QByteArray document() const { return m_document; }

protected:
    bool beginPage() override;
    void strokeLine(QPointF from, QPointF to, const QPen &pen) override;
    void strokeRect(const QRectF &rect, const QPen &pen) override;
    void fillText(QPointF baseline, const QString &text, const QFont &font) override;
    bool finishPage() override;

private:
    void strokeAttributes(const QPen &pen);

    int m_resolution;
    QSizeF m_paper;
    QRectF m_printable;
    QByteArray m_document;
    QXmlStreamWriter m_xml { &m_document };
};
