#include "screenplot.h"

#include "fieldtexts.h"
#include "plotview.h"
#include "trackoffsets.h"
#include "twips.h"
#include "visibletext.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor PLOT_BACKGROUND(255, 255, 255);
const QColor AXIS_COLOUR(255, 0, 0);
const QColor DOT_COLOUR(0, 0, 0);
const QColor PATH_COLOUR(0, 255, 255);
constexpr int DOT_WIDTH = 3;

// Nearest logical pixel of a single-precision twips coordinate. Values far outside the surface
// (a non-square surface lets the minor axis reach past the frame box) are kept within int.
int pixelOf(float twips)
{
    const double pixel = std::floor(twipsToPixelsF(double(twips)) + 0.5);
    if (std::isnan(pixel))
        return -1000000;
    return int(std::clamp(pixel, -1000000.0, 1000000.0));
}

QPoint pixelPoint(float x, float y)
{
    return QPoint(pixelOf(x), pixelOf(y));
}

// The frame box: its centre and half extents, in twips.
struct FrameBox
{
    float cx = 0.0f;
    float cy = 0.0f;
    double rx = 0.0;
    double ry = 0.0;
};

FrameBox frameBox(float W, float H)
{
    const float cx = W / 2.0f;
    const float cy = H / 2.0f;
    return FrameBox { cx, cy, 0.8 * double(W - cx), 0.8 * double(H - cy) };
}

// The painter works in logical pixels; on a high-density image every logical pixel is a block of
// device pixels, and the rectangles drawn here fill whole blocks.
void drawCrossAndFrame(QPainter &painter, float W, float H, const FrameBox &box)
{
    const QPoint left = pixelPoint(0.0f, H / 2.0f);
    const QPoint top = pixelPoint(W / 2.0f, 0.0f);
    painter.fillRect(QRect(left, pixelPoint(W, H / 2.0f)), AXIS_COLOUR);
    painter.fillRect(QRect(top, pixelPoint(W / 2.0f, H)), AXIS_COLOUR);

    const QPoint boxTopLeft = pixelPoint(float(box.cx - box.rx), float(box.cy - box.ry));
    const QPoint boxBottomRight = pixelPoint(float(box.cx + box.rx), float(box.cy + box.ry));
    // The outline runs through the corners' pixels on all four sides.
    const QPoint boxTopRight(boxBottomRight.x(), boxTopLeft.y());
    const QPoint boxBottomLeft(boxTopLeft.x(), boxBottomRight.y());
    painter.fillRect(QRect(boxTopLeft, boxTopRight), AXIS_COLOUR);
    painter.fillRect(QRect(boxBottomLeft, boxBottomRight), AXIS_COLOUR);
    painter.fillRect(QRect(boxTopLeft, boxBottomLeft), AXIS_COLOUR);
    painter.fillRect(QRect(boxTopRight, boxBottomRight), AXIS_COLOUR);
}

void drawDots(QPainter &painter, const TrackRecord &track, int n)
{
    for (int i = 1; i <= n; ++i) {
        const QPoint p = pixelPoint(track.plotX[i], track.plotY[i]);
        painter.fillRect(
            p.x() - DOT_WIDTH / 2, p.y() - DOT_WIDTH / 2, DOT_WIDTH, DOT_WIDTH, DOT_COLOUR);
    }
}

// `blocks`: whether the image is a high-density one. No segment leads to a point that begins a
// segment of the track's own.
void drawPath(QPainter &painter, const TrackRecord &track, int n, float W, float H, bool blocks,
    const SegmentStarts &segmentStarts)
{
    const auto &px = track.plotX;
    const auto &py = track.plotY;
    // Segments are cut where they leave the surface by a surface's size: what is seen of them is
    // exact, and their ends stay well within the painter's integer range however far in the view
    // is zoomed.
    const QRectF reach(-double(W), -double(H), 3.0 * double(W), 3.0 * double(H));
    QPen pen(PATH_COLOUR, 1);
    // A one-pixel line through pixel centres covers whole blocks of a high-density image; on a
    // plain one the toolkit's own one-pixel rule draws it.
    pen.setCosmetic(!blocks);
    painter.setPen(pen);
    for (int i = 1; i <= n - 1; ++i) {
        if (startsSegment(segmentStarts, i + 1))
            continue;
        const std::optional<QLineF> seen
            = clipSegment(QLineF(px[i + 1], py[i + 1], px[i], py[i]), reach);
        if (!seen)
            continue;
        const QPoint from = pixelPoint(float(seen->x1()), float(seen->y1()));
        const QPoint to = pixelPoint(float(seen->x2()), float(seen->y2()));
        if (blocks)
            painter.drawLine(QLineF(from, to).translated(0.5, 0.5));
        else
            painter.drawLine(from, to);
    }
}

// The origin and end fields show points 1 and n of a degree track and the fixes of a metric one.
void writeOriginEnd(ScreenPlotTexts &texts, const TrackRecord &track, int n)
{
    if (track.coordMode == 0 && n > 0) {
        texts.origin = fixFieldTexts(Fix { track.pointX[1], track.pointY[1], track.pointZ[1] });
        texts.end = fixFieldTexts(Fix { track.pointX[n], track.pointY[n], track.pointZ[n] });
        texts.originEndWritten = true;
    } else if (track.coordMode == 1) {
        texts.origin = fixFieldTexts(track.originFix);
        texts.end = fixFieldTexts(track.endFix);
        texts.originEndWritten = true;
    }
}

} // namespace

SurfacePlacement placePlotSurface(float windowOuterWidth, float windowOuterHeight)
{
    const float left = windowOuterWidth / 20.0f;
    const float top = windowOuterHeight / 20.0f;
    return SurfacePlacement { left, top, windowOuterWidth - 4.0f * left,
        windowOuterHeight - 4.0f * top };
}

QSize plotImageSize(float surfaceWidth, float surfaceHeight)
{
    return QSize(std::max(1, pixelOf(surfaceWidth)), std::max(1, pixelOf(surfaceHeight)));
}

ScreenPlotTexts drawPlot(QImage &image, TrackRecord &track, float surfaceWidth, float surfaceHeight,
    const QString &fileName, const std::optional<PlotView> &view,
    const SegmentStarts &segmentStarts)
{
    const float W = surfaceWidth;
    const float H = surfaceHeight;
    const int n = plottedPointCount(track);

    image.fill(PLOT_BACKGROUND);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const FrameBox box = frameBox(W, H);
    drawCrossAndFrame(painter, W, H, box);
    const ViewMapping mapping
        = placeTrack(track, n, view, double(box.cx), double(box.cy), box.rx, box.ry);
    drawDots(painter, track, n);
    drawPath(painter, track, n, W, H, image.devicePixelRatio() != 1.0, segmentStarts);
    painter.end();

    ScreenPlotTexts texts;
    texts.fileName = visibleText(fileName);
    texts.scale = scaleText(mapping.view.width, track.coordMode);
    texts.mapping = mapping;
    texts.pointCount = pointCountText(track);
    texts.samplingTime = samplingTimeText(track);
    writeOriginEnd(texts, track, n);
    return texts;
}
