#include "report.h"

#include "fieldtexts.h"
#include "formatpattern.h"
#include "plotview.h"
#include "trackoffsets.h"
#include "visibletext.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ReportPage;

namespace {

const QColor BLACK(0, 0, 0);
constexpr double FRAME_ROUNDING = 1e-3; // millimetres

void printAt(ReportCanvas &canvas, double x, double y, const QList<PrintItem> &items)
{
    canvas.setCurrentX(x);
    canvas.setCurrentY(y);
    canvas.printItems(items);
}

void printTextAt(ReportCanvas &canvas, double x, double y, const QString &text)
{
    printAt(canvas, x, y, { PrintItem { text, PrintSeparator::EndOfLine } });
}

// Texts from outside the page (the file name, the note, the values, the scale) end a clear gap
// before the next text on their line, or at the printable area's edge; to get there they are
// set smaller, down to MIN_FITTED_SIZE, and only then shortened.
constexpr double MIN_FITTED_SIZE = 6;
constexpr double GAP_BEFORE_NEXT_TEXT = 1;
constexpr double UP_TO_THE_EDGE = std::numeric_limits<double>::infinity();

void printWithinAt(
    ReportCanvas &canvas, double x, double y, const QList<PrintItem> &items, double nextTextX)
{
    canvas.setCurrentX(x);
    canvas.setCurrentY(y);
    canvas.printItemsWithin(items, nextTextX - GAP_BEFORE_NEXT_TEXT, MIN_FITTED_SIZE);
}

void printValueAt(ReportCanvas &canvas, double x, double y, const QString &text,
    double nextTextX = UP_TO_THE_EDGE)
{
    printWithinAt(canvas, x, y, { PrintItem { text, PrintSeparator::EndOfLine } }, nextTextX);
}

void printFixBlock(ReportCanvas &canvas, const Fix &origin, const Fix &end)
{
    const QString longitude = QStringLiteral("####.#####°");
    const QString latitude = QStringLiteral(" ###.####°");
    const QString altitude = QStringLiteral("#####ｍ");
    const auto printFix = [&](double top, const QString &label, const Fix &fix) {
        printTextAt(canvas, 202, top, label);
        printTextAt(canvas, 205, top + 5, QStringLiteral("経度"));
        printValueAt(canvas, 210, top + 10, formatPattern(fix.x, longitude));
        printTextAt(canvas, 205, top + 15, QStringLiteral("緯度"));
        printValueAt(canvas, 210, top + 20, formatPattern(fix.y, latitude));
        printTextAt(canvas, 205, top + 25, QStringLiteral("高度"));
        printValueAt(canvas, 210, top + 30, formatPattern(fix.z, altitude));
    };
    printFix(40, QStringLiteral("原点"), origin);
    printFix(75, QStringLiteral("終点"), end);
}

// The origin and end of a degree track are its first and last points, those of a metric track its
// fixes; a track of any other mode has none.
void printOriginAndEnd(ReportCanvas &canvas, const TrackRecord &track)
{
    if (track.coordMode == 0) {
        const int first = 1;
        const int last = std::max(plottedPointCount(track), 1);
        printFixBlock(canvas, Fix { track.pointX[first], track.pointY[first], track.pointZ[first] },
            Fix { track.pointX[last], track.pointY[last], track.pointZ[last] });
    } else if (track.coordMode == 1) {
        printFixBlock(canvas, track.originFix, track.endFix);
    }
}

void printHeader(ReportCanvas &canvas, const ReportTexts &texts)
{
    canvas.setFontSize(TITLE_FONT_SIZE);
    printTextAt(canvas, 30, 20, QStringLiteral("ＱＥＬＶＯ"));
    canvas.setFontSize(TEXT_FONT_SIZE);
    printWithinAt(canvas, 80, 20,
        { PrintItem { QStringLiteral("描写ファイル名　"), PrintSeparator::Join },
            PrintItem { visibleText(texts.fileName), PrintSeparator::EndOfLine } },
        202);
    printAt(canvas, 80, 25, reportDateLine(texts.now));
    printWithinAt(canvas, 130, 25,
        { PrintItem { QStringLiteral("注釈："), PrintSeparator::NextZone },
            PrintItem { visibleText(texts.note), PrintSeparator::EndOfLine } },
        210);
}

void drawFrame(ReportCanvas &canvas)
{
    canvas.setLineWidth(FRAME_LINE_WIDTH);
    canvas.drawBox({ FRAME_LEFT, FRAME_BOTTOM }, { FRAME_RIGHT, FRAME_TOP }, BLACK);
    canvas.drawLine({ FRAME_LEFT, CENTRE_Y }, { FRAME_RIGHT, CENTRE_Y }, BLACK);
    canvas.drawLine({ CENTRE_X, FRAME_TOP }, { CENTRE_X, FRAME_BOTTOM }, BLACK);
}

void drawTrack(ReportCanvas &canvas, TrackRecord &track, const std::optional<PlotView> &view,
    const SegmentStarts &segmentStarts)
{
    // The count comes from the logger or a file; an index outside the arrays is never used.
    const int count = plottedPointCount(track);
    const ViewMapping mapping = placeTrack(track, count, view, CENTRE_X, CENTRE_Y,
        (FRAME_RIGHT - FRAME_LEFT) / 2, (FRAME_BOTTOM - FRAME_TOP) / 2);
    if (!(mapping.plotScale > 0.0))
        return;
    canvas.setLineWidth(TRACK_LINE_WIDTH);
    const QRectF frame(QPointF(FRAME_LEFT, FRAME_TOP), QPointF(FRAME_RIGHT, FRAME_BOTTOM));
    for (int i = 1; i < count; ++i) {
        if (startsSegment(segmentStarts, i + 1))
            continue;
        // Positions are single precision: a point of the automatic view may lie a rounding
        // outside the frame, and its segment is kept whole.
        const std::optional<QLineF> seen = clipSegment(
            QLineF(track.plotX[i], track.plotY[i], track.plotX[i + 1], track.plotY[i + 1]), frame,
            FRAME_ROUNDING);
        if (seen)
            canvas.drawLine(seen->p1(), seen->p2(), BLACK);
    }
}

void printCompassAndScale(ReportCanvas &canvas, const TrackRecord &track, const QString &scale)
{
    canvas.setFontSize(TEXT_FONT_SIZE);
    printTextAt(canvas, 127, 32, QStringLiteral("北"));
    printTextAt(canvas, 127, 175, QStringLiteral("南"));
    printTextAt(canvas, 52, 108, QStringLiteral("西"));
    printTextAt(canvas, 195, 108, QStringLiteral("東"));
    // The scale reaches to the labels of the end's altitude where the page has them.
    const bool fixBlock = track.coordMode == 0 || track.coordMode == 1;
    printValueAt(
        canvas, 190, 100, reportScaleText(scale, track.coordMode), fixBlock ? 205 : UP_TO_THE_EDGE);
}

void printInformation(ReportCanvas &canvas, const TrackRecord &track)
{
    printTextAt(canvas, 202, 20, QStringLiteral("測定点数"));
    printValueAt(canvas, 210, 25, pointCountText(track));
    printTextAt(canvas, 202, 30, QStringLiteral("サンプリング時間"));
    printValueAt(canvas, 210, 35, samplingTimeText(track));
}

} // namespace

QList<PrintItem> reportDateLine(const QDateTime &now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    const auto number = [](int value) { return PrintItem { qint64(value), PrintSeparator::Join }; };
    const auto text = [](const char *value) {
        return PrintItem { QString::fromUtf8(value), PrintSeparator::Join };
    };
    QList<PrintItem> items { number(date.year()), text("年"), number(date.month()), text("月"),
        number(date.day()), text("日"), number(time.hour()), text(":"), number(time.minute()) };
    items.last().separator = PrintSeparator::EndOfLine;
    return items;
}

QString reportScaleText(const QString &text, int coordMode)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^ *([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?) *$)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return text;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    // A number too large for a double, or one whose digits would not fit any page, stays text.
    if (!ok || !std::isfinite(value) || std::fabs(value) >= 1e15)
        return text;
    return formatPattern(value, scalePattern(coordMode));
}

bool layoutReport(ReportCanvas &canvas, TrackRecord &track, const ReportTexts &texts)
{
    printHeader(canvas, texts);
    drawFrame(canvas);
    drawTrack(canvas, track, texts.view, texts.segmentStarts);
    printCompassAndScale(canvas, track, texts.scaleText);
    printInformation(canvas, track);
    printOriginAndEnd(canvas, track);
    return canvas.endDocument();
}
