#pragma once

#include "reportcanvas.h"

#include <QFont>
#include <QPainter>
#include <QTransform>

class QPaintDevice;

// The report's canvas on a printer or a PDF writer. Millimetres are taken to device units by the
// device's resolution from the top-left corner of its printable area (the painter's origin);
// line widths are device dots; texts use the default font family at the size set.
class PainterCanvas : public ReportCanvas
{
public:
    // device must outlive the canvas; it is begun with the first text or line.
    explicit PainterCanvas(QPaintDevice *device);
    // The page laid out on metrics, whose resolution and font measures place every item as on a
    // device of that resolution with a printable area printableWidth dots wide, and painted on
    // target (null: metrics itself) through toTarget, which takes those dots to target's own.
    PainterCanvas(QPaintDevice *metrics, double printableWidth, QPaintDevice *target,
        const QTransform &toTarget);
    ~PainterCanvas() override;

    void setCurrentX(double mm) override { m_x = mm * m_dotsPerMmX; }
    void setCurrentY(double mm) override { m_y = mm * m_dotsPerMmY; }
    void setFontSize(double points) override;
    void setLineWidth(int dots) override { m_lineWidth = dots; }
    void drawLine(QPointF from, QPointF to, QColor colour) override;
    void drawBox(QPointF corner, QPointF oppositeCorner, QColor colour) override;
    void printItems(const QList<PrintItem> &items) override;
    void printItemsWithin(const QList<PrintItem> &items, double rightMm, double minPoints) override;
    bool endDocument() override;

    // True once the device refused to begin; nothing is drawn after that.
    bool failed() const { return m_failed; }

protected:
    // What reaches the output, in the metrics device's dots: a canvas that writes another kind
    // of document takes these over.
    virtual bool beginPage();
    virtual void strokeLine(QPointF from, QPointF to, const QPen &pen);
    virtual void strokeRect(const QRectF &rect, const QPen &pen);
    virtual void fillText(QPointF baseline, const QString &text, const QFont &font);
    virtual bool finishPage();

private:
    bool open();
    QPen pen(QColor colour) const;
    QPointF toDevice(QPointF mm) const { return { mm.x() * m_dotsPerMmX, mm.y() * m_dotsPerMmY }; }
    // rightLimit < 0: no limit for the last item.
    void print(const QList<PrintItem> &items, double rightLimit, double minPoints);

    QPaintDevice *m_device; // the metrics
    QPaintDevice *m_target;
    QTransform m_toTarget;
    double m_printableWidth;
    bool m_open = false;
    QPainter m_painter;
    QFont m_font;
    double m_dotsPerMmX;
    double m_dotsPerMmY;
    double m_x = 0; // current position, device units
    double m_y = 0;
    int m_lineWidth = 1;
    bool m_failed = false;
};
