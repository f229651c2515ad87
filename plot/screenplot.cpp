#include "screenplot.h"

#include "formatpattern.h"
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

struct FieldPatterns
{
    QString positive;
    QString negative;
};

const FieldPatterns LONGITUDE { QStringLiteral("東経###.####°"), QStringLiteral("西経###.####°") };
const FieldPatterns LATITUDE { QStringLiteral("北緯##.####°"), QStringLiteral("南緯##.####°") };
const FieldPatterns ALTITUDE { QStringLiteral("海抜＋####ｍ"), QStringLiteral("海抜－####ｍ") };

// The hemisphere word or sea-level sign carries the sign; the number is the magnitude.
QString fieldText(float value, const FieldPatterns &patterns)
{
    return formatPattern(std::fabs(value), value >= 0.0f ? patterns.positive : patterns.negative);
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
    const QString &fileName)
{
    const float W = surfaceWidth;
    const float H = surfaceHeight;
    const int n = plottedPointCount(track);

    const QSize size = plotImageSize(W, H);
    if (image.isNull() || image.deviceIndependentSize().toSize() != size) {
        const qreal ratio = image.isNull() ? 1.0 : image.devicePixelRatio();
        image = QImage(size * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
    }
    image.fill(PLOT_BACKGROUND);

    ScreenPlotTexts texts;
    texts.text14 = visibleText(fileName);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(AXIS_COLOUR, 1);
    pen.setCosmetic(true);
    painter.setPen(pen);

    painter.drawLine(pixelPoint(0.0f, H / 2.0f), pixelPoint(W, H / 2.0f));
    painter.drawLine(pixelPoint(W / 2.0f, 0.0f), pixelPoint(W / 2.0f, H));

    const float cx = W / 2.0f;
    const float cy = H / 2.0f;
    const double rx = 0.8 * double(W - cx);
    const double ry = 0.8 * double(H - cy);
    const QPoint boxTopLeft = pixelPoint(float(cx - rx), float(cy - ry));
    const QPoint boxBottomRight = pixelPoint(float(cx + rx), float(cy + ry));
    // A width of w pixels makes Qt outline columns x and x + w, which are the two corners.
    painter.drawRect(QRect(boxTopLeft.x(), boxTopLeft.y(), boxBottomRight.x() - boxTopLeft.x(),
        boxBottomRight.y() - boxTopLeft.y()));

    auto &px = track.plotX;
    auto &py = track.plotY;
    const auto [maxX, maxY] = writeOffsets(track, n);

    // With both maxima 0 every offset is 0: a scale of 0 puts every point on the centre.
    double plotScale = 0.0;
    float scaleValue = 0.0f;
    if (maxX >= maxY) {
        scaleValue = maxX;
        if (maxX > 0.0f)
            plotScale = rx / double(maxX);
    } else {
        scaleValue = maxY;
        plotScale = ry / double(maxY);
    }
    texts.text8 = formatPattern(scaleValue, scalePattern(track.coordMode));

    for (int i = 1; i <= n; ++i) {
        px[i] = float(double(cx) + double(px[i]) * plotScale);
        py[i] = float(double(cy) - double(py[i]) * plotScale);
    }

    for (int i = 1; i <= n; ++i) {
        const QPoint p = pixelPoint(px[i], py[i]);
        painter.fillRect(
            p.x() - DOT_WIDTH / 2, p.y() - DOT_WIDTH / 2, DOT_WIDTH, DOT_WIDTH, DOT_COLOUR);
    }

    pen.setColor(PATH_COLOUR);
    painter.setPen(pen);
    for (int i = 1; i <= n - 1; ++i)
        painter.drawLine(pixelPoint(px[i + 1], py[i + 1]), pixelPoint(px[i], py[i]));
    painter.end();

    texts.text9 = formatPattern(qint64(track.pointCount), QStringLiteral("#####"));
    texts.text18 = formatPattern(int(track.sampleInterval), QStringLiteral("###s"));

    Fix origin;
    Fix end;
    if (track.coordMode == 0 && n > 0) {
        origin = Fix { track.pointX[1], track.pointY[1], track.pointZ[1] };
        end = Fix { track.pointX[n], track.pointY[n], track.pointZ[n] };
        texts.originEndWritten = true;
    } else if (track.coordMode == 1) {
        origin = track.originFix;
        end = track.endFix;
        texts.originEndWritten = true;
    }
    if (texts.originEndWritten) {
        texts.text10 = fieldText(origin.x, LONGITUDE);
        texts.text11 = fieldText(origin.y, LATITUDE);
        texts.text12 = fieldText(origin.z, ALTITUDE);
        texts.text15 = fieldText(end.x, LONGITUDE);
        texts.text16 = fieldText(end.y, LATITUDE);
        texts.text17 = fieldText(end.z, ALTITUDE);
    }
    return texts;
}
