#pragma once

#include "printitems.h"
#include "reportcanvas.h"

#include <QList>
#include <QStringList>

#include <cmath>
#include <limits>

// Keeps every call of the page layout as a line of text, in order, and the texts and lines
// with their positions for lookups.
class RecordingCanvas : public ReportCanvas
{
public:
    struct Text
    {
        QPointF at;
        double fontSize;
        QString text; // numbers as printedInteger, a next zone as '\t'
    };
    // Where a text from outside must end, and how small it may be set to get there.
    struct Limit
    {
        QPointF at;
        double rightMm;
        double minPoints;
    };
    struct Line
    {
        QPointF from;
        QPointF to;
        int width;
        QColor colour;
    };

    void setCurrentX(double mm) override { m_x = mm; }
    void setCurrentY(double mm) override { m_y = mm; }
    void setFontSize(double points) override
    {
        m_fontSize = points;
        log << QStringLiteral("font %1").arg(points);
    }
    void setLineWidth(int dots) override
    {
        m_width = dots;
        log << QStringLiteral("width %1").arg(dots);
    }
    void drawLine(QPointF from, QPointF to, QColor colour) override
    {
        lines.append({ from, to, m_width, colour });
        log << QStringLiteral("line %1 %2 %3").arg(point(from), point(to), colour.name());
    }
    void drawBox(QPointF corner, QPointF oppositeCorner, QColor colour) override
    {
        log << QStringLiteral("box %1 %2 %3")
                   .arg(point(corner), point(oppositeCorner), colour.name());
    }
    void printItems(const QList<PrintItem> &items) override
    {
        QString text;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const PrintItem &item = items[i];
            text += std::holds_alternative<qint64>(item.value)
                ? printedInteger(std::get<qint64>(item.value))
                : std::get<QString>(item.value);
            const bool last = i == items.size() - 1;
            if (item.separator == PrintSeparator::NextZone)
                text += QLatin1Char('\t');
            else if (item.separator == PrintSeparator::EndOfLine && !last)
                text += QStringLiteral("<line end inside a group>");
            if (last && item.separator != PrintSeparator::EndOfLine)
                text += QStringLiteral("<group left open>");
        }
        texts.append({ { m_x, m_y }, m_fontSize, text });
        log << QStringLiteral("text %1 %2").arg(point({ m_x, m_y }), text);
        // The line height belongs to the device: a text printed without a new position shows.
        m_x = 0;
        m_y = std::numeric_limits<double>::quiet_NaN();
    }
    void printItemsWithin(const QList<PrintItem> &items, double rightMm, double minPoints) override
    {
        limits.append({ { m_x, m_y }, rightMm, minPoints });
        printItems(items);
    }
    bool endDocument() override
    {
        log << QStringLiteral("end");
        return true;
    }

    // The text printed at a position, or a null string when there is none.
    QString textAt(QPointF at) const
    {
        for (const Text &text : texts) {
            if (std::abs(text.at.x() - at.x()) < 1e-9 && std::abs(text.at.y() - at.y()) < 1e-9)
                return text.text.isNull() ? QStringLiteral("") : text.text;
        }
        return {};
    }
    QList<Line> linesOfWidth(int width) const
    {
        QList<Line> result;
        for (const Line &line : lines) {
            if (line.width == width)
                result.append(line);
        }
        return result;
    }

    QStringList log;
    QList<Text> texts;
    QList<Limit> limits;
    QList<Line> lines;

private:
    static QString point(QPointF p)
    {
        return QStringLiteral("%1,%2").arg(p.x(), 0, 'g', 10).arg(p.y(), 0, 'g', 10);
    }

    double m_x = std::numeric_limits<double>::quiet_NaN();
    double m_y = std::numeric_limits<double>::quiet_NaN();
    double m_fontSize = 0;
    int m_width = 0;
};
