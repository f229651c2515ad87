/*
 * Checks the picture and the texts drawPlot makes of a track, along with the placement of the
 * surface and the scale text worked out without drawing. Most tests follow one path: makeTrack
 * builds a record, surfaceImage a picture for a surface size in twips, and drawPlot fills in the
 * picture, the record's plot arrays and the returned texts. The tests then compare the texts, the
 * plotted twips and single pixels. In the automatic view the first point lands at the centre,
 * north is up, and the largest offset from that point sets the scale. The test class holds no
 * fields, so no test depends on another having run.
 */
#include "screenplot.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// qRgb gives full opacity, as does QImage::pixel on an RGB32 image, so the colours can be compared
// whole.
const QRgb WHITE = qRgb(255, 255, 255);
const QRgb RED = qRgb(255, 0, 0);
const QRgb BLACK = qRgb(0, 0, 0);
const QRgb CYAN = qRgb(0, 255, 255);

// The plot's own rule: the nearest logical pixel of a twips coordinate.
int px(double twips)
{
    // 15 twips make one logical pixel: 5200 / 15 + 0.5 = 347.17 gives 347. The floor matters below
    // zero, where a plain cast would round towards zero: -1560 twips give -103.5, which must
    // become -104, not -103.
    return int(std::floor(twips / 15.0 + 0.5));
}

// The place must lie on the picture. On a surface of 10400 twips the last pixel is 692, so 10380
// is still inside and 10400 is not.
QRgb colourAt(const QImage &image, double xTwips, double yTwips)
{
    return image.pixel(px(xTwips), px(yTwips));
}

// The surface's picture, as the surface makes it for W x H twips.
QImage surfaceImage(float width, float height)
{
    // QImage leaves new pixels uninitialised, so the checks for WHITE hold only if drawPlot paints
    // the background itself.
    return QImage(plotImageSize(width, height), QImage::Format_RGB32);
}

// Plot arrays hold a sentinel outside the points so a stray write shows.
constexpr float SENTINEL = -7.25f;

// Points are stored from index 1, so points[0] becomes point 1 and entry 0 stays unused.
// Coordinates narrow to float here, which is why expected values are converted to float or
// compared with a tolerance. The list must fit the record's arrays, as nothing here checks its
// length.
std::unique_ptr<TrackRecord> makeTrack(int coordMode, const QList<QPointF> &points)
{
    auto track = std::make_unique<TrackRecord>();
    track->coordMode = std::int16_t(coordMode);
    track->pointCount = int(points.size());
    track->sampleInterval = 10;
    track->plotX.fill(SENTINEL);
    track->plotY.fill(SENTINEL);
    for (int i = 0; i < points.size(); ++i) {
        track->pointX[i + 1] = float(points[i].x());
        track->pointY[i + 1] = float(points[i].y());
    }
    return track;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. A new test therefore only has to be
// declared here, and column names and types must match between the two.
class TestScreenPlot : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void metricTrack();
    void geometry_data();
    void geometry();
    void zeroMaxima_data();
    void zeroMaxima();
    void originEnd_data();
    void originEnd();
    void otherModeLeavesFields();
    void pointCountOutOfRange();
    void redrawIsRepeatable();
    void automaticScaleTextIsThePlots_data();
    void automaticScaleTextIsThePlots();
    void fileNameShownNotObeyed();
    void segmentsDrawnApart_data();
    void segmentsDrawnApart();
};

void TestScreenPlot::placement_data()
{
    QTest::addColumn<float>("outerWidth");
    QTest::addColumn<float>("outerHeight");
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("top");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");

    // The surface starts a twentieth of the window in from the left and top and takes four fifths
    // of each side: 13000 gives 650 and 10400. The second row has unequal sides, so a mix-up of
    // width and height would show.
    QTest::newRow("main window") << 13000.0f << 13000.0f << 650.0f << 650.0f << 10400.0f
                                 << 10400.0f;
    QTest::newRow("wide window") << 12000.0f << 9000.0f << 600.0f << 450.0f << 9600.0f << 7200.0f;
}

void TestScreenPlot::placement()
{
    QFETCH(float, outerWidth);
    QFETCH(float, outerHeight);
    const SurfacePlacement place = placePlotSurface(outerWidth, outerHeight);
    QTEST(place.left, "left");
    QTEST(place.top, "top");
    QTEST(place.width, "width");
    QTEST(place.height, "height");
}

void TestScreenPlot::metricTrack()
{
    auto track = makeTrack(1, { { 0, 0 }, { 100, 0 }, { 100, 50 } });
    QImage image = surfaceImage(10400, 10400);
    const ScreenPlotTexts texts = drawPlot(image, *track, 10400, 10400, u"/tmp/walk.dat"_qs);

    // 10400 / 15 = 693.33, which rounds to 693 pixels a side.
    QCOMPARE(image.size(), QSize(693, 693));
    QCOMPARE(texts.fileName, u"/tmp/walk.dat"_qs);
    QCOMPARE(texts.scale, u"100m"_qs);
    QCOMPARE(texts.pointCount, u"3"_qs);
    QCOMPARE(texts.samplingTime, u"10s"_qs);

    // 41.6 twips per metre from the width branch.
    const QPointF expected[] = { { 5200, 5200 }, { 9360, 5200 }, { 9360, 3120 } };
    // The largest offset, 100 m east, spans four tenths of the surface: 4160 / 100 = 41.6 twips a
    // metre. North is subtracted because rows count downwards, so 50 m gives 5200 - 2080 = 3120.
    for (int i = 1; i <= 3; ++i) {
        QCOMPARE(track->plotX[i], float(expected[i - 1].x()));
        QCOMPARE(track->plotY[i], float(expected[i - 1].y()));
    }
    // Entries 0 and 4 enclose the three points, so a loop starting or ending one entry off would
    // overwrite a sentinel.
    QCOMPARE(track->plotX[0], SENTINEL);
    QCOMPARE(track->plotY[0], SENTINEL);
    QCOMPARE(track->plotX[4], SENTINEL);
    QCOMPARE(track->plotY[4], SENTINEL);

    // Cross across the whole surface, frame box from 1040 to 9360 on both axes.
    QCOMPARE(colourAt(image, 0, 5200), RED);
    // 10380 twips is pixel 692, the last column, so the cross has to reach the very edge.
    QCOMPARE(colourAt(image, 10380, 5200), RED);
    QCOMPARE(colourAt(image, 5200, 0), RED);
    QCOMPARE(colourAt(image, 5200, 10380), RED);
    QCOMPARE(colourAt(image, 1040, 1040), RED);
    QCOMPARE(colourAt(image, 9360, 1040), RED);
    QCOMPARE(colourAt(image, 1040, 9360), RED);
    QCOMPARE(colourAt(image, 9360, 9360), RED);
    QCOMPARE(colourAt(image, 3000, 1040), RED);
    QCOMPARE(colourAt(image, 1040, 3000), RED);
    QCOMPARE(colourAt(image, 3000, 3000), WHITE);
    QCOMPARE(colourAt(image, 1000, 1000), WHITE);

    // Dots 3 pixels wide, their corners off the path.
    QCOMPARE(colourAt(image, 5200 - 15, 5200 - 15), BLACK);
    QCOMPARE(colourAt(image, 5200 + 15, 5200 + 15), BLACK);
    QCOMPARE(colourAt(image, 5200 - 30, 5200 - 30), WHITE);
    QCOMPARE(colourAt(image, 9360 + 15, 5200 + 15), BLACK);
    QCOMPARE(colourAt(image, 9360 - 15, 3120 - 15), BLACK);
    QCOMPARE(colourAt(image, 9360 + 15, 3120 + 15), BLACK);
    QCOMPARE(colourAt(image, 9360 + 30, 3120), WHITE);

    // Cyan path, drawn over the dots' centres, the cross and the frame's right edge.
    QCOMPARE(colourAt(image, 7280, 5200), CYAN);
    QCOMPARE(colourAt(image, 9360, 4160), CYAN);
    QCOMPARE(colourAt(image, 5200, 5200), CYAN);
    QCOMPARE(colourAt(image, 9360, 5200), CYAN);
    QCOMPARE(colourAt(image, 9360, 3120), CYAN);
    // One pixel below the path is white already, so the path is a single pixel wide here.
    QCOMPARE(colourAt(image, 7280, 5200 + 15), WHITE);
}

void TestScreenPlot::geometry_data()
{
    QTest::addColumn<int>("coordMode");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QList<QPointF>>("expected");
    QTest::addColumn<QString>("scaleText");

    // Point 2 lies 200 m south, so the size of an offset counts, not its sign. 4160 / 200 = 20.8
    // twips a metre puts it at 5200 + 4160 and point 3, 100 m north, at 5200 - 2080.
    QTest::newRow("due north and south")
        << 1 << 10400.0f << 10400.0f << QList<QPointF> { { 0, 0 }, { 0, -200 }, { 0, 100 } }
        << QList<QPointF> { { 5200, 5200 }, { 5200, 9360 }, { 5200, 3120 } } << u"200m"_qs;
    QTest::newRow("due west") << 1 << 10400.0f << 10400.0f
                              << QList<QPointF> { { 0, 0 }, { -300, 0 }, { -150, 150 } }
                              << QList<QPointF> { { 5200, 5200 }, { 1040, 5200 }, { 3120, 3120 } }
                              << u"300m"_qs;
    // On a surface twice as wide as high the width branch puts (100, 100) above the surface;
    // the height branch would have put it at (7280, 520).
    QTest::newRow("tie takes the width")
        << 1 << 10400.0f << 5200.0f << QList<QPointF> { { 0, 0 }, { 100, 100 } }
        << QList<QPointF> { { 5200, 2600 }, { 9360, -1560 } } << u"100m"_qs;
    // The larger raw offset decides, 100 north against 50 east. The height branch gives 2080 / 100
    // = 20.8 twips a metre, so point 2 lands at 5200 + 1040 = 6240 and 2600 - 2080 = 520.
    QTest::newRow("height dominates on a wide surface")
        << 1 << 10400.0f << 5200.0f << QList<QPointF> { { 0, 0 }, { 50, 100 } }
        << QList<QPointF> { { 5200, 2600 }, { 6240, 520 } } << u"100m"_qs;
    QTest::newRow("degrees") << 0 << 10400.0f << 10400.0f
                             << QList<QPointF> { { 0, 0 }, { 0.012345, 0.0061725 }, { 0.006, 0 } }
                             << QList<QPointF> { { 5200, 5200 }, { 9360, 3120 },
                                    { 5200 + 4160 * 0.006 / 0.012345, 5200 } }
                             << u".0123°"_qs;
    // Offsets count from the first point, not from zero: 533.5 - 10 = 523.5. The text rounds that
    // half up to 524, while the points are still placed with the unrounded 523.5.
    QTest::newRow("metres scale rounds")
        << 2 << 10400.0f << 10400.0f << QList<QPointF> { { 10, 10 }, { 533.5, 20 } }
        << QList<QPointF> { { 5200, 5200 }, { 9360, 5200 - 4160 * 10 / 523.5 } } << u"524m"_qs;
}

void TestScreenPlot::geometry()
{
    QFETCH(int, coordMode);
    QFETCH(float, width);
    QFETCH(float, height);
    QFETCH(QList<QPointF>, points);
    QFETCH(QList<QPointF>, expected);

    auto track = makeTrack(coordMode, points);
    QImage image = surfaceImage(width, height);
    const ScreenPlotTexts texts = drawPlot(image, *track, width, height, QString());
    QTEST(texts.scale, "scaleText");
    QCOMPARE(image.size(), QSize(px(width), px(height)));
    for (int i = 1; i <= points.size(); ++i) {
        // The tolerance of 0.01 twips absorbs the single precision of the plotted values, far less
        // than a pixel of 15 twips.
        QVERIFY2(std::fabs(track->plotX[i] - expected[i - 1].x()) < 0.01,
            qPrintable(u"x of point %1: %2"_qs.arg(i).arg(track->plotX[i])));
        QVERIFY2(std::fabs(track->plotY[i] - expected[i - 1].y()) < 0.01,
            qPrintable(u"y of point %1: %2"_qs.arg(i).arg(track->plotY[i])));
    }
    QCOMPARE(track->plotX[points.size() + 1], SENTINEL);

    // The last point's dot, where it lies on the surface (its lower-right pixel is off the path
    // of every row's tracks).
    const QPointF last(track->plotX[points.size()], track->plotY[points.size()]);
    // In the row where the width wins the tie, the last point lies at y = -1560, above the
    // picture, where there is no pixel to read.
    if (last.y() >= 0)
        QCOMPARE(colourAt(image, last.x() + 15, last.y() + 15), BLACK);
}

// Tracks whose largest offset is zero, which leaves nothing to divide by. The scale text then
// keeps only the unit, with the decimal point for degrees.
void TestScreenPlot::zeroMaxima_data()
{
    QTest::addColumn<int>("coordMode");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QString>("scaleText");

    QTest::newRow("no point, metres") << 1 << QList<QPointF> {} << u"m"_qs;
    QTest::newRow("no point, degrees") << 0 << QList<QPointF> {} << u".°"_qs;
    QTest::newRow("one point") << 1 << QList<QPointF> { { 250, -40 } } << u"m"_qs;
    QTest::newRow("all at one place")
        << 0 << QList<QPointF> { { 139.5, 35.25 }, { 139.5, 35.25 }, { 139.5, 35.25 } } << u".°"_qs;
}

void TestScreenPlot::zeroMaxima()
{
    QFETCH(int, coordMode);
    QFETCH(QList<QPointF>, points);

    auto track = makeTrack(coordMode, points);
    QImage image = surfaceImage(10400, 10400);
    const ScreenPlotTexts texts = drawPlot(image, *track, 10400, 10400, QString());
    QTEST(texts.scale, "scaleText");
    for (int i = 1; i <= points.size(); ++i) {
        // Without an offset each point falls on the centre, even one whose own coordinates are far
        // from zero, such as (250, -40).
        QCOMPARE(track->plotX[i], 5200.0f);
        QCOMPARE(track->plotY[i], 5200.0f);
    }
    QCOMPARE(colourAt(image, 5200, 1000), RED);
    QCOMPARE(colourAt(image, 1040, 1040), RED);
    QCOMPARE(colourAt(image, 9360, 9360), RED);
    // What lies on top at the centre depends on the number of points: the red cross with none, the
    // black dot with one, and with more the cyan path, which marks its pixel even though it has no
    // length.
    const QRgb dot = points.isEmpty() ? RED : BLACK;
    QCOMPARE(colourAt(image, 5200, 5200), points.size() > 1 ? CYAN : dot);
    QCOMPARE(colourAt(image, 5200 + 15, 5200 + 15), points.isEmpty() ? WHITE : BLACK);
}

void TestScreenPlot::originEnd_data()
{
    QTest::addColumn<int>("coordMode");
    QTest::addColumn<QList<float>>("origin");
    QTest::addColumn<QList<float>>("end");
    QTest::addColumn<QStringList>("expected");

    // The sign turns into the leading word or mark, and the digits show the size alone: -139.5
    // reads as 西経139.5° and -3.4 as 海抜－3ｍ. Zero takes the positive form, 東経, 北緯 and ＋, with no
    // digits.
    const QList<float> west { -139.5f, -35.25f, -3.4f };
    const QList<float> east { 139.5f, 35.25f, 3.4f };
    const QList<float> zero { 0.0f, 0.0f, 0.0f };
    const QStringList westTexts { u"西経139.5°"_qs, u"南緯35.25°"_qs, u"海抜－3ｍ"_qs };
    const QStringList eastTexts { u"東経139.5°"_qs, u"北緯35.25°"_qs, u"海抜＋3ｍ"_qs };
    const QStringList zeroTexts { u"東経.°"_qs, u"北緯.°"_qs, u"海抜＋ｍ"_qs };

    QTest::newRow("degrees west to east") << 0 << west << east << westTexts + eastTexts;
    QTest::newRow("degrees east to zero") << 0 << east << zero << eastTexts + zeroTexts;
    QTest::newRow("fixes east to west") << 1 << east << west << eastTexts + westTexts;
    QTest::newRow("fixes at zero") << 1 << zero << west << zeroTexts + westTexts;
}

void TestScreenPlot::originEnd()
{
    QFETCH(int, coordMode);
    QFETCH(QList<float>, origin);
    QFETCH(QList<float>, end);
    QFETCH(QStringList, expected);

    std::unique_ptr<TrackRecord> track;
    if (coordMode == 0) {
        // Mode 0 takes the origin from point 1 and the end from the last point. The middle point
        // (1, 1) would show up in the texts if the wrong index were read.
        track = makeTrack(0, { { origin[0], origin[1] }, { 1, 1 }, { end[0], end[1] } });
        track->pointZ[1] = origin[2];
        track->pointZ[3] = end[2];
    } else {
        // Points in metres that would read differently from the fixes.
        track = makeTrack(1, { { 10, 20 }, { 30, 40 } });
        track->pointZ[1] = 7;
        track->pointZ[2] = 8;
        // In mode 1 the texts must come from the two fixes, and not from the points' own metres or
        // altitudes.
        track->originFix = Fix { origin[0], origin[1], origin[2] };
        track->endFix = Fix { end[0], end[1], end[2] };
    }
    QImage image = surfaceImage(10400, 10400);
    const ScreenPlotTexts t = drawPlot(image, *track, 10400, 10400, QString());
    QVERIFY(t.originEndWritten);
    QCOMPARE((QStringList { t.origin.longitude, t.origin.latitude, t.origin.altitude,
                 t.end.longitude, t.end.latitude, t.end.altitude }),
        expected);
}

void TestScreenPlot::otherModeLeavesFields()
{
    // Mode 2 writes neither origin nor end, though a fix and an altitude are present to tempt it.
    // The scale and the plot still work: the offset of 120.4 m west reads 120m and puts point 2 at
    // 5200 - 4160 = 1040.
    auto track = makeTrack(2, { { 0, 0 }, { -120.4f, 30 } });
    track->originFix = Fix { 139.5f, 35.25f, 3.4f };
    track->pointZ[1] = 5;
    QImage image = surfaceImage(10400, 10400);
    const ScreenPlotTexts texts = drawPlot(image, *track, 10400, 10400, QString());
    QVERIFY(!texts.originEndWritten);
    QVERIFY(texts.origin.longitude.isEmpty() && texts.origin.latitude.isEmpty()
        && texts.origin.altitude.isEmpty());
    QVERIFY(texts.end.longitude.isEmpty() && texts.end.latitude.isEmpty()
        && texts.end.altitude.isEmpty());
    QCOMPARE(texts.scale, u"120m"_qs);
    QCOMPARE(track->plotX[2], 1040.0f);

    // A degree track with no point has no first or last point to show.
    auto empty = makeTrack(0, {});
    QVERIFY(!drawPlot(image, *empty, 10400, 10400, QString()).originEndWritten);
}

void TestScreenPlot::pointCountOutOfRange()
{
    // A metric track whose header counted fewer than its two fixes holds a negative count.
    auto negative = makeTrack(1, { { 0, 0 }, { 100, 0 } });
    // Two points are stored but the count is negative. The count is shown as it stands, while the
    // plot treats the track as empty: no scale digits, no plotted entry and no dot.
    negative->pointCount = -2;
    QImage image = surfaceImage(10400, 10400);
    ScreenPlotTexts texts = drawPlot(image, *negative, 10400, 10400, QString());
    QCOMPARE(texts.pointCount, u"-2"_qs);
    QCOMPARE(texts.scale, u"m"_qs);
    QCOMPARE(negative->plotX[1], SENTINEL);
    QCOMPARE(colourAt(image, 5200 + 15, 5200 + 15), WHITE);

    auto full = makeTrack(0, {});
    // Point i lies at i - 1 degrees, so the last usable entry holds the largest offset, 2999. A
    // count 500 beyond the arrays must stop at that entry, which then reaches the frame at 9360
    // and supplies the end text.
    for (int i = 1; i <= MAX_POINT_INDEX; ++i)
        full->pointX[i] = float(i - 1);
    full->pointCount = MAX_POINT_INDEX + 500;
    texts = drawPlot(image, *full, 10400, 10400, QString());
    QCOMPARE(texts.scale, u"2999.°"_qs);
    QCOMPARE(full->plotX[MAX_POINT_INDEX], 9360.0f);
    QVERIFY(texts.originEndWritten);
    QCOMPARE(texts.end.longitude, u"東経2999.°"_qs);
}

// Drawing a different track in between shows that neither the picture nor the plot arrays keep
// anything from an earlier drawing.
void TestScreenPlot::redrawIsRepeatable()
{
    auto wide = makeTrack(1, { { 0, 0 }, { 500, 0 } });
    auto tall = makeTrack(1, { { 0, 0 }, { 0, 500 }, { 10, 250 } });
    QImage image = surfaceImage(10400, 10400);
    drawPlot(image, *tall, 10400, 10400, QString());
    const QImage first = image.copy();
    // The whole array is kept, so the later comparison also covers the entries beyond the track's
    // three points.
    const auto firstX = tall->plotX;
    drawPlot(image, *wide, 10400, 10400, QString());
    QVERIFY(image != first);
    drawPlot(image, *tall, 10400, 10400, QString());
    QCOMPARE(image, first);
    QCOMPARE(tall->plotX, firstX);
}

void TestScreenPlot::automaticScaleTextIsThePlots_data()
{
    QTest::addColumn<int>("coordMode");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<int>("pointCount");
    QTest::addColumn<QString>("scaleText");

    const QList<QPointF> metric { { 0, 0 }, { 100, 0 }, { 100, 50 } };
    QTest::newRow("metres") << 1 << metric << 3 << u"100m"_qs;
    QTest::newRow("north dominates")
        << 1 << QList<QPointF> { { 0, 0 }, { 0, -200 }, { 0, 100 } } << 3 << u"200m"_qs;
    QTest::newRow("degrees") << 0
                             << QList<QPointF> { { 0, 0 }, { 0.012345, 0.0061725 }, { 0.006, 0 } }
                             << 3 << u".0123°"_qs;
    QTest::newRow("other mode rounds")
        << 2 << QList<QPointF> { { 10, 10 }, { 533.5, 20 } } << 2 << u"524m"_qs;
    QTest::newRow("no point") << 0 << QList<QPointF> {} << 0 << u".°"_qs;
    QTest::newRow("negative count") << 1 << metric << -2 << u"m"_qs;
    // The points up to the arrays' end count, the last entry with them.
    QTest::newRow("count past the arrays") << 1 << metric << MAX_POINT_INDEX + 1 << u"3000m"_qs;
}

void TestScreenPlot::automaticScaleTextIsThePlots()
{
    QFETCH(int, coordMode);
    QFETCH(QList<QPointF>, points);
    QFETCH(int, pointCount);

    auto track = makeTrack(coordMode, points);
    track->pointCount = pointCount;
    // This far entry counts only when the count reaches it. In the other rows a scan running past
    // the count would turn the scale into 3000.
    track->pointX[MAX_POINT_INDEX] = 3000;
    const QString text = automaticScaleText(*track);
    QTEST(text, "scaleText");
    // Working out the text must leave the plot arrays alone, so each entry still holds the
    // sentinel. This has to be checked before drawPlot below, which writes them.
    QVERIFY(std::all_of(
        track->plotX.cbegin(), track->plotX.cend(), [](float v) { return v == SENTINEL; }));
    QVERIFY(std::all_of(
        track->plotY.cbegin(), track->plotY.cend(), [](float v) { return v == SENTINEL; }));

    QImage image = surfaceImage(10400, 10400);
    // The text worked out alone must equal the one the plot shows, so the two cannot drift apart.
    QCOMPARE(drawPlot(image, *track, 10400, 10400, QString()).scale, text);
}

void TestScreenPlot::fileNameShownNotObeyed()
{
    auto track = makeTrack(1, { { 0, 0 }, { 100, 0 } });
    // A null image is enough here, since only the returned texts are looked at.
    QImage image;
    const ScreenPlotTexts texts
        = drawPlot(image, *track, 10400, 10400, QStringLiteral("\u202Egpj.trk\t1"));
    // U+202E would reverse the display of the letters after it. It is shown as its three UTF-8
    // bytes, E2 80 AE, and the tab as 09; the final 1 is the name's own character.
    QCOMPARE(texts.fileName, QStringLiteral("\\xE2\\x80\\xAEgpj.trk\\x091"));
}

// A metric track in three segments, each running east or west along its own row, the jumps
// between them slanting up: (0, 0)..(80, 0), then (100, 60)..(20, 60), then (0, 120)..(80, 120).
std::unique_ptr<TrackRecord> threeRows()
{
    // Each row adds five points, so the segments hold points 1 to 5, 6 to 10 and 11 to 15. The
    // middle row runs west, which leaves short slanting jumps from 80 to 100 and from 20 to 0.
    QList<QPointF> points;
    for (int x = 0; x <= 80; x += 20)
        points.append({ double(x), 0 });
    for (int x = 100; x >= 20; x -= 20)
        points.append({ double(x), 60 });
    for (int x = 0; x <= 80; x += 20)
        points.append({ double(x), 120 });
    return makeTrack(1, points);
}

void TestScreenPlot::segmentsDrawnApart_data()
{
    QTest::addColumn<SegmentStarts>("starts");
    QTest::addColumn<bool>("jumpsDrawn");

    QTest::newRow("one segment: the path runs through") << SegmentStarts {} << true;
    // The starts are point numbers counted from 1: 6 and 11 open the second and third segments,
    // and the first is implied.
    QTest::newRow("three segments: no path across the jumps") << SegmentStarts { 6, 11 } << false;
}

void TestScreenPlot::segmentsDrawnApart()
{
    QFETCH(SegmentStarts, starts);
    QFETCH(bool, jumpsDrawn);
    auto track = threeRows();
    QImage image = surfaceImage(10400, 10400);
    drawPlot(image, *track, 10400, 10400, QString(), std::nullopt, starts);

    // The largest offset is 120 m north: the height branch sets the scale.
    const double perMetre = 4160.0 / 120.0;
    // Repeats the plot's mapping for this track. Its first point is (0, 0), so places in metres
    // are offsets already: (90, 30) gives 8320 and 4160 twips, pixel (555, 277).
    const auto pixelOf = [&](double x, double y) {
        return QPoint(px(5200 + x * perMetre), px(5200 - y * perMetre));
    };
    // Whether the path passes through the pixel of a place or one beside it.
    const auto pathNear = [&](double x, double y) {
        // The margin of one pixel allows for the way a slanting line is rounded to pixels. The
        // places asked for must lie at least one pixel inside the picture.
        const QPoint at = pixelOf(x, y);
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (image.pixel(at.x() + dx, at.y() + dy) == CYAN)
                    return true;
            }
        }
        return false;
    };
    // Within each segment the path joins the dots, whatever the segments.
    QVERIFY(pathNear(50, 0));
    QVERIFY(pathNear(50, 60));
    QVERIFY(pathNear(50, 120));
    // Halfway along each jump: the path, or nothing at all.
    QCOMPARE(pathNear(90, 30), jumpsDrawn);
    QCOMPARE(pathNear(10, 90), jumpsDrawn);
    if (jumpsDrawn)
        return;
    // With the jump left out the background shows, so it is not drawn in some other colour either.
    QCOMPARE(image.pixel(pixelOf(90, 30)), WHITE);
    // The dots at the ends of the jumps stay: their lower-right pixels, off the rows' paths.
    for (const QPointF &end :
        { QPointF(80, 0), QPointF(100, 60), QPointF(20, 60), QPointF(0, 120) })
        QCOMPARE(image.pixel(pixelOf(end.x(), end.y()) + QPoint(1, 1)), BLACK);
}

QTEST_MAIN(TestScreenPlot)
#include "tst_screenplot.moc"
