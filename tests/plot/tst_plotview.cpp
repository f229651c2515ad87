#include "plotview.h"
#include "screenplot.h"

#include <QTest>

#include <cmath>
#include <memory>

Q_DECLARE_METATYPE(PlotView)
Q_DECLARE_METATYPE(std::optional<QLineF>)

namespace {

std::unique_ptr<TrackRecord> makeTrack(int coordMode, const QList<QPointF> &points)
{
    auto track = std::make_unique<TrackRecord>();
    track->coordMode = std::int16_t(coordMode);
    track->pointCount = int(points.size());
    for (int i = 0; i < points.size(); ++i) {
        track->pointX[i + 1] = float(points[i].x());
        track->pointY[i + 1] = float(points[i].y());
    }
    return track;
}

bool near(QPointF a, QPointF b, double tolerance = 1e-6)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

QString text(QPointF p)
{
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'g', 12).arg(p.y(), 0, 'g', 12);
}

// The first and last device column (or row) of a colour along a line of device pixels.
QPair<int, int> run(const QImage &image, bool across, int at, int from, int to, QRgb colour)
{
    int first = -1;
    int last = -1;
    for (int i = from; i <= to; ++i) {
        const QRgb c = across ? image.pixel(i, at) : image.pixel(at, i);
        if (c == colour) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return { first, last };
}

} // namespace

class TestPlotView : public QObject
{
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void zoomKeepsThePointUnderTheCursor();
    void dragMovesTheCentre();
    void clip_data();
    void clip();
    void segmentLeavingTheSurface();
    void highDensitySurface();
};

void TestPlotView::placement_data()
{
    QTest::addColumn<int>("coordMode");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<std::optional<PlotView>>("view");
    QTest::addColumn<QList<QPointF>>("expected"); // twips on a 10400 x 5200 surface
    QTest::addColumn<QString>("scaleText");

    // Frame box half extents 4160 and 2080 twips about (5200, 2600).
    const QList<QPointF> metric { { 10, 20 }, { 110, 20 }, { 60, 70 } };
    QTest::newRow("automatic, width branch")
        << 1 << metric << std::optional<PlotView>()
        << QList<QPointF> { { 5200, 2600 }, { 9360, 2600 }, { 7280, 520 } } << u"100m"_qs;
    QTest::newRow("point 3 at the centre")
        << 1 << metric << std::optional<PlotView>(PlotView { 50, 50, 100, ViewAxis::Width })
        << QList<QPointF> { { 3120, 4680 }, { 7280, 4680 }, { 5200, 2600 } } << u"100m"_qs;
    QTest::newRow("typed width on the width axis")
        << 1 << metric << std::optional<PlotView>(PlotView { 0, 0, 25, ViewAxis::Width })
        << QList<QPointF> { { 5200, 2600 }, { 5200 + 4 * 4160, 2600 },
               { 5200 + 2 * 4160, 2600 - 2 * 4160 } }
        << u"25m"_qs;
    QTest::newRow("typed width on the height axis")
        << 1 << metric << std::optional<PlotView>(PlotView { 0, 0, 50, ViewAxis::Height })
        << QList<QPointF> { { 5200, 2600 }, { 5200 + 2 * 2080, 2600 }, { 5200 + 2080, 520 } }
        << u"50m"_qs;
    QTest::newRow("degrees, a small width")
        << 0 << QList<QPointF> { { 139.5, 35.25 }, { 139.5078125, 35.25 } }
        << std::optional<PlotView>(PlotView { 0.00390625, 0, 0.00390625, ViewAxis::Width })
        << QList<QPointF> { { 1040, 2600 }, { 9360, 2600 } } << u".0039°"_qs;
}

void TestPlotView::placement()
{
    QFETCH(int, coordMode);
    QFETCH(QList<QPointF>, points);
    QFETCH(std::optional<PlotView>, view);
    QFETCH(QList<QPointF>, expected);

    auto track = makeTrack(coordMode, points);
    QImage image(plotImageSize(10400, 5200), QImage::Format_RGB32);
    const ScreenPlotTexts texts = drawPlot(image, *track, 10400, 5200, QString(), view);
    QTEST(texts.scale, "scaleText");
    for (int i = 1; i <= points.size(); ++i) {
        const QPointF at(track->plotX[i], track->plotY[i]);
        QVERIFY2(
            near(at, expected[i - 1], 0.01), qPrintable(u"point %1 at %2"_qs.arg(i).arg(text(at))));
    }
    // The mapping drawn turns every surface place back into the offset shown there.
    const QPointF centre = texts.mapping.offsetAt({ 5200, 2600 });
    QVERIFY(near(centre, { texts.mapping.view.centreX, texts.mapping.view.centreY }));
    if (view)
        QCOMPARE(texts.mapping.view, *view);
}

void TestPlotView::zoomKeepsThePointUnderTheCursor()
{
    const ViewMapping before
        = mapView(PlotView { 30, -12, 200, ViewAxis::Height }, 5200, 2600, 4160, 2080);
    const QPointF cursor(8000, 900);
    const QPointF under = before.offsetAt(cursor);
    for (double factor : { 0.8, 0.8 * 0.8, 1 / 0.8, 3.0 }) {
        const PlotView zoomed = zoomedAbout(before, cursor, factor);
        QCOMPARE(zoomed.width, 200 * factor);
        QCOMPARE(zoomed.axis, ViewAxis::Height);
        const ViewMapping after = mapView(zoomed, 5200, 2600, 4160, 2080);
        QVERIFY2(near(after.place(under.x(), under.y()), cursor, 1e-6),
            qPrintable(text(after.place(under.x(), under.y()))));
        QCOMPARE(after.plotScale, before.plotScale / factor);
    }
    // Zooming stops where the width would leave single precision or the scale would leave
    // double precision.
    const ViewMapping widest
        = mapView(PlotView { 0, 0, 3e38, ViewAxis::Width }, 5200, 2600, 4160, 2080);
    QCOMPARE(zoomedAbout(widest, cursor, 1 / 0.8), widest.view);
    // 1.6e308 twips a metre: one notch further in would pass the largest double.
    const double narrow = 4160 / 1.6e308;
    const ViewMapping narrowest
        = mapView(PlotView { 0, 0, narrow, ViewAxis::Width }, 5200, 2600, 4160, 2080);
    QVERIFY(std::isfinite(narrowest.plotScale));
    QVERIFY(zoomedAbout(narrowest, cursor, 0.8) == narrowest.view);
    QVERIFY(zoomedAbout(narrowest, cursor, 1 / 0.8).width == narrow * (1 / 0.8));
    // Without a scale there is nothing to zoom.
    const ViewMapping flat = mapView(PlotView {}, 5200, 2600, 4160, 2080);
    QCOMPARE(zoomedAbout(flat, cursor, 0.8), PlotView {});
}

void TestPlotView::dragMovesTheCentre()
{
    const ViewMapping before
        = mapView(PlotView { 30, -12, 200, ViewAxis::Width }, 5200, 2600, 4160, 2080);
    // 20.8 twips a metre: dragging right and down shows what lay left and above.
    const PlotView moved = draggedBy(before, { 416, -208 });
    QVERIFY(near({ moved.centreX, moved.centreY }, { 30 - 20, -12 - 10 }));
    QCOMPARE(moved.width, 200.0);
    const ViewMapping after = mapView(moved, 5200, 2600, 4160, 2080);
    QVERIFY(near(after.place(30, -12), QPointF(5200 + 416, 2600 - 208)));
}

void TestPlotView::clip_data()
{
    QTest::addColumn<QLineF>("segment");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<std::optional<QLineF>>("expected");

    const auto line = [](double x1, double y1, double x2, double y2) {
        return std::optional<QLineF>(QLineF(x1, y1, x2, y2));
    };
    // Bounds: the page's frame, 50..200 by 30..180.
    QTest::newRow("inside") << QLineF(60, 40, 190, 170) << 0.0 << line(60, 40, 190, 170);
    QTest::newRow("on the edges") << QLineF(50, 30, 200, 180) << 0.0 << line(50, 30, 200, 180);
    QTest::newRow("leaves to the right")
        << QLineF(125, 105, 275, 180) << 0.0 << line(125, 105, 200, 142.5);
    QTest::newRow("enters from above")
        << QLineF(125, -45, 125, 105) << 0.0 << line(125, 30, 125, 105);
    QTest::newRow("crosses the whole frame")
        << QLineF(0, 105, 400, 105) << 0.0 << line(50, 105, 200, 105);
    QTest::newRow("through two corners")
        << QLineF(0, -20, 250, 230) << 0.0 << line(50, 30, 200, 180);
    QTest::newRow("outside, beside") << QLineF(10, 40, 40, 170) << 0.0 << std::optional<QLineF>();
    QTest::newRow("outside, passing a corner")
        << QLineF(180, 0, 230, 50) << 0.0 << std::optional<QLineF>();
    QTest::newRow("a point outside")
        << QLineF(300, 300, 300, 300) << 0.0 << std::optional<QLineF>();
    QTest::newRow("a rounding outside is kept")
        << QLineF(125, 105, 200.0004, 29.9996) << 1e-3 << line(125, 105, 200.0004, 29.9996);
    QTest::newRow("beyond the rounding is cut")
        << QLineF(125, 105, 200.01, 105) << 1e-3 << line(125, 105, 200, 105);
    QTest::newRow("far away") << QLineF(125, 105, 125 + 1e12, 105 + 1e12) << 0.0
                              << line(125, 105, 200, 180);
}

void TestPlotView::clip()
{
    QFETCH(QLineF, segment);
    QFETCH(double, tolerance);
    QFETCH(std::optional<QLineF>, expected);
    const QRectF frame(QPointF(50, 30), QPointF(200, 180));
    const std::optional<QLineF> seen = clipSegment(segment, frame, tolerance);
    QCOMPARE(seen.has_value(), expected.has_value());
    if (expected) {
        QVERIFY2(near(seen->p1(), expected->p1(), 1e-9) && near(seen->p2(), expected->p2(), 1e-9),
            qPrintable(text(seen->p1()) + text(seen->p2())));
    }
}

void TestPlotView::segmentLeavingTheSurface()
{
    // Zoomed in far: point 2 lies some 5 million pixels away, up and to the right at 45 degrees.
    auto track = makeTrack(1, { { 0, 0 }, { 1000, 1000 } });
    QImage image(plotImageSize(10400, 10400), QImage::Format_RGB32);
    drawPlot(image, *track, 10400, 10400, QString(), PlotView { 0, 0, 0.05, ViewAxis::Width });
    QVERIFY(track->plotX[2] > 1e7);
    // The path leaves the centre towards the top-right corner, still at 45 degrees there.
    const QRgb cyan = qRgb(0, 255, 255);
    QCOMPARE(image.pixel(347 + 100, 347 - 100), cyan);
    QCOMPARE(image.pixel(347 + 340, 347 - 340), cyan);
    QCOMPARE(image.pixel(347 + 340, 347 - 330), qRgb(255, 255, 255));
}

void TestPlotView::highDensitySurface()
{
    // Each logical pixel is a 2 x 2 block of device pixels: the cross, the frame box, the dots and
    // the path fill whole blocks at the places of the plain picture.
    auto track = makeTrack(1, { { 0, 0 }, { 100, 0 }, { 100, 50 } });
    QImage plain(plotImageSize(10400, 10400), QImage::Format_RGB32);
    drawPlot(plain, *track, 10400, 10400, QString());
    QImage dense(plotImageSize(10400, 10400) * 2, QImage::Format_RGB32);
    dense.setDevicePixelRatio(2);
    drawPlot(dense, *track, 10400, 10400, QString());

    const QRgb red = qRgb(255, 0, 0);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb cyan = qRgb(0, 255, 255);
    // The horizontal line of the cross: plain row 347, device rows 694 and 695, away from the
    // path and the box.
    QCOMPARE(run(plain, false, 200, 300, 400, red), qMakePair(347, 347));
    QCOMPARE(run(dense, false, 400, 600, 800, red), qMakePair(694, 695));
    // The left edge of the frame box: plain column 69, device columns 138 and 139.
    QCOMPARE(run(plain, true, 200, 0, 200, red), qMakePair(69, 69));
    QCOMPARE(run(dense, true, 400, 0, 400, red), qMakePair(138, 139));
    // Point 3's dot: plain 3 x 3 about (624, 208), device 6 x 6 from (1246, 414).
    QCOMPARE(run(plain, true, 207, 615, 635, black), qMakePair(623, 625));
    QCOMPARE(run(dense, true, 414, 1230, 1260, black), qMakePair(1246, 1246 + 5));
    QCOMPARE(run(dense, false, 1246, 405, 420, black), qMakePair(414, 414 + 5));
    // The path along the top of the box from point 2 up to point 3 is two device columns wide.
    QCOMPARE(run(plain, true, 300, 600, 650, cyan), qMakePair(624, 624));
    QCOMPARE(run(dense, true, 600, 1200, 1300, cyan), qMakePair(1248, 1249));
    // Seen at logical resolution the two pictures agree everywhere.
    QImage seen = dense.scaled(plain.size()).convertToFormat(QImage::Format_RGB32);
    seen.setDevicePixelRatio(1);
    QCOMPARE(seen, plain);

    // A slanting path steps by device pixels, not by whole blocks of an enlarged plain picture.
    auto slanting = makeTrack(1, { { 0, 0 }, { 100, 37 } });
    drawPlot(dense, *slanting, 10400, 10400, QString());
    const QImage blocks = dense.scaled(plain.size()).scaled(dense.size());
    int finer = 0;
    for (int y = 0; y < dense.height(); ++y) {
        for (int x = 0; x < dense.width(); ++x)
            finer += dense.pixel(x, y) != blocks.pixel(x, y);
    }
    QVERIFY2(finer > 100, qPrintable(QString::number(finer)));
}

QTEST_MAIN(TestPlotView)
#include "tst_plotview.moc"
