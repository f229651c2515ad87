#pragma once

#include "printitems.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <variant>

// A text is written unchanged; a whole number as printedInteger writes it. After NextZone the
// next item starts at the first zone boundary (every PRINT_ZONE_WIDTH average character widths
// from x = 0) at or after the end of the item and after its start.
struct PrintItem
{
    std::variant<QString, qint64> value;
    PrintSeparator separator = PrintSeparator::EndOfLine;

    bool operator==(const PrintItem &) const = default;
};

// The drawing operations of the printed page. Coordinates are millimetres from the top-left
// corner of the printable area, x to the right, y downward. The first text or line of a page
// opens the document; endDocument() finishes the page and hands it on.
class ReportCanvas
{
public:
    virtual ~ReportCanvas() = default;

    virtual void setCurrentX(double mm) = 0;
    virtual void setCurrentY(double mm) = 0;
    virtual void setFontSize(double points) = 0;
    // In dots of the output device.
    virtual void setLineWidth(int dots) = 0;
    virtual void drawLine(QPointF from, QPointF to, QColor colour) = 0;
    // The outline of the rectangle that two opposite corners span.
    virtual void drawBox(QPointF corner, QPointF oppositeCorner, QColor colour) = 0;
    // Writes the items from the current position, the top-left corner of the first character
    // cell lying on it, and leaves the position behind the last separator.
    virtual void printItems(const QList<PrintItem> &items) = 0;
    // Like printItems, for items whose last one is a text from outside the page that must end by
    // rightMm, or by the printable area's right edge where that comes first: where it would pass
    // it, that text alone is set smaller, down to minPoints, and only past that shortened with
    // "…" (fitText). The size set for what follows stays.
    virtual void printItemsWithin(const QList<PrintItem> &items, double rightMm, double minPoints)
        = 0;
    // False when the page could not be made or handed on.
    virtual bool endDocument() = 0;
};
