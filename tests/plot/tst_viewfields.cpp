/*
 * Checks the path between a plot view and the three editable texts that describe it: longitude,
 * latitude and width. Table rows first feed single texts to the field readers. The other tests
 * build a small track, turn a PlotView into texts with viewFields, edit some of them and pass the
 * shown and the edited texts to requestedView, which yields either a new view or a refusal
 * message. Two tests then pass the new view to viewFields again, so that both directions have to
 * agree. Each test builds its own track, so none depends on another having run.
 */
#include "viewfields.h"

#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Works as a marker because no accepted text is expected to read as NaN. NaN is unequal even to
// itself, so it has to be detected with std::isnan and not with a comparison.
constexpr double REFUSED = std::numeric_limits<double>::quiet_NaN();

// The point arrays are filled from index 1. Point 1 lies at (5, 5) and not at zero, so a view
// centre taken for a track coordinate instead of an offset from point 1 would be 5 m out. The x
// range 5 to 105 gives the width of 100 used by the tests.
std::unique_ptr<TrackRecord> metricTrack(Fix origin)
{
    auto track = std::make_unique<TrackRecord>();
    track->coordMode = 1;
    track->pointCount = 2;
    track->pointX[1] = 5;
    track->pointY[1] = 5;
    track->pointX[2] = 105;
    track->pointY[2] = 5;
    track->originFix = origin;
    return track;
}

// Here x is the longitude and y the latitude, both in degrees. The coordinates are
// single-precision literals, so the stored values differ slightly from the decimals written; the
// degree test has to allow for that.
std::unique_ptr<TrackRecord> degreeTrack()
{
    auto track = std::make_unique<TrackRecord>();
    track->coordMode = 0;
    track->pointCount = 2;
    track->pointX[1] = 139.7457f;
    track->pointY[1] = -35.25f;
    track->pointX[2] = 139.7557f;
    track->pointY[2] = -35.24f;
    return track;
}

} // namespace

// QtTest runs the private slots in the order declared and calls a slot once for each row of the
// slot with the same name and the suffix _data.
class TestViewFields : public QObject
{
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void fieldsOfTheAutomaticView();
    void typedOriginMovesTheCentre_data();
    void typedOriginMovesTheCentre();
    void untouchedFieldsKeepTheirValues();
    void degreeCentreAndWidth();
    void otherModeReadsTheWidthAlone();
    void refusalChangesNothing();
};

void TestViewFields::reading_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("coordMode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected"); // NaN: refused
    QTest::addColumn<QString>("message"); // the start of the refusal

    // A refusal starts with the field's name and an opening quote; reading() appends the typed
    // text and the closing quote before it compares.
    const QString lonMessage = u"原点の経度「"_qs;
    const QString latMessage = u"原点の緯度「"_qs;
    const QString widthMessage = u"幅「"_qs;
    const auto row = [](const char *name, const char *field, int mode, const QString &text,
                         double expected, const QString &message = {}) {
        QTest::newRow(name) << QString::fromLatin1(field) << mode << text << expected << message;
    };
    row("east", "lon", 1, u"東経139.7457°"_qs, 139.7457);
    row("west", "lon", 1, u"西経139.7457°"_qs, -139.7457);
    // A point with no digit on either side is refused, while digits on one side are enough: "12."
    // reads as 12 and ".0123" as 0.0123.
    row("east without decimals", "lon", 0, u"東経.°"_qs, REFUSED, lonMessage);
    row("east, whole degrees", "lon", 0, u"東経12.°"_qs, 12);
    row("plain", "lon", 1, u"139.5"_qs, 139.5);
    row("plain negative", "lon", 1, u"-0.125"_qs, -0.125);
    row("plain with degree sign", "lon", 1, u"+139.5°"_qs, 139.5);
    row("full-width", "lon", 1, u"東経１３９．５°"_qs, 139.5);
    row("full-width minus", "lon", 1, u"－１３９．５"_qs, -139.5);
    row("minus sign", "lon", 1, u"\u2212139.5"_qs, -139.5);
    row("spaces", "lon", 1, u"  西経 139.5 ° "_qs, -139.5);
    row("latitude word in longitude", "lon", 1, u"北緯35.25°"_qs, REFUSED, lonMessage);
    row("word and sign", "lon", 1, u"西経-139.5°"_qs, REFUSED, lonMessage);
    row("past 180", "lon", 1, u"180.5"_qs, REFUSED, lonMessage);
    // The limit itself is accepted: 180 reads, 180.5 does not.
    row("180", "lon", 1, u"西経180"_qs, -180);
    row("letters", "lon", 1, u"abc"_qs, REFUSED, lonMessage);
    row("empty", "lon", 1, u""_qs, REFUSED, lonMessage);
    row("north", "lat", 1, u"北緯35.25°"_qs, 35.25);
    row("south", "lat", 0, u"南緯35.25°"_qs, -35.25);
    row("south, full-width", "lat", 0, u"南緯３５．２５°"_qs, -35.25);
    row("plain latitude", "lat", 1, u"-89.5"_qs, -89.5);
    row("past the pole", "lat", 1, u"北緯90.5°"_qs, REFUSED, latMessage);
    row("longitude word in latitude", "lat", 1, u"東経35°"_qs, REFUSED, latMessage);
    row("two points", "lat", 1, u"35.2.5"_qs, REFUSED, latMessage);
    row("metres", "width", 1, u"3101m"_qs, 3101);
    row("metres, plain", "width", 1, u"100"_qs, 100);
    row("metres, fraction", "width", 2, u"2.5"_qs, 2.5);
    row("metres, full-width", "width", 1, u"３１０１ｍ"_qs, 3101);
    row("degrees", "width", 0, u".0123°"_qs, 0.0123);
    row("degrees, plain", "width", 0, u"0.5"_qs, 0.5);
    row("degrees, whole", "width", 0, u"12.°"_qs, 12);
    row("metres on a degree track", "width", 0, u"100m"_qs, REFUSED, widthMessage);
    row("degrees on a metric track", "width", 1, u".5°"_qs, REFUSED, widthMessage);
    row("zero", "width", 1, u"0"_qs, REFUSED, widthMessage);
    row("the plot's empty metres", "width", 1, u"m"_qs, REFUSED, widthMessage);
    row("the plot's empty degrees", "width", 0, u".°"_qs, REFUSED, widthMessage);
    row("negative", "width", 1, u"-5"_qs, REFUSED, widthMessage);
    row("beyond single precision", "width", 1, u"1e39"_qs, REFUSED, widthMessage);
    // Forty ones make about 1.1e39, beyond the single-precision maximum of about 3.4e38, this time
    // written without an exponent.
    row("too wide to show", "width", 1, QString(u"1"_qs).repeated(40), REFUSED, widthMessage);
}

void TestViewFields::reading()
{
    QFETCH(QString, field);
    QFETCH(int, coordMode);
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(QString, message);

    // Any field name other than "lon" and "lat" goes to the width reader. Only that reader takes
    // the mode, so the mode has no effect in the longitude and latitude rows.
    const FieldReading reading = field == u"lon"_qs ? readLongitudeField(text)
        : field == u"lat"_qs                        ? readLatitudeField(text)
                                                    : readWidthField(text, coordMode);
    if (std::isnan(expected)) {
        // value_or supplies a number for the failure text even when value is empty, which is the
        // passing case here.
        QVERIFY2(!reading.value, qPrintable(QString::number(reading.value.value_or(0))));
        // The message names the field, repeats the text and shows what the field takes.
        QVERIFY2(
            reading.message.startsWith(message + text + u"」"_qs), qPrintable(reading.message));
        // The sample for a width depends on the mode: degrees for mode 0, metres for the others.
        QVERIFY2(reading.message.contains(field == u"lon"_qs ? u"東経139.7457°"_qs
                         : field == u"lat"_qs                ? u"北緯35.25°"_qs
                         : coordMode == 0                    ? u".0123°"_qs
                                                             : u"3101m"_qs),
            qPrintable(reading.message));
    } else {
        // Must come before the comparison: a failed QVERIFY2 leaves the function, so an empty
        // value is never dereferenced.
        QVERIFY2(reading.value, qPrintable(reading.message));
        QCOMPARE(*reading.value, expected);
    }
}

void TestViewFields::fieldsOfTheAutomaticView()
{
    auto track = metricTrack({ -139.5f, -35.25f, 3 });
    // A centre of (0, 0) is point 1 itself, so the fields show originFix unchanged. Its -139.5 and
    // -35.25 are exact in single precision, and their signs turn into the words for west and
    // south.
    const ViewFields fields = viewFields(*track, PlotView { 0, 0, 100, ViewAxis::Width });
    QVERIFY(fields.hasCentre);
    QCOMPARE(fields.longitudeText, u"西経139.5°"_qs);
    QCOMPARE(fields.latitudeText, u"南緯35.25°"_qs);
    QCOMPARE(fields.widthText, u"100m"_qs);
    QCOMPARE(fields.longitude, -139.5);
    QCOMPARE(fields.latitude, -35.25);
}

void TestViewFields::typedOriginMovesTheCentre_data()
{
    QTest::addColumn<Fix>("origin");
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QPointF>("centre"); // metres east and north of point 1

    // Metres east and north in the local frame of the origin at its altitude on the WGS84
    // ellipsoid, from an independent geodesy library.
    QTest::newRow("0.01 degrees north") << Fix { 139.5f, 35.25f, 0 } << u"東経139.5°"_qs
                                        << u"北緯35.26°"_qs << QPointF(0, 1109.4525);
    // A step due east also gives 0.0458 m north, because the parallel curves away from the
    // straight east axis of the local frame.
    QTest::newRow("0.01 degrees east") << Fix { 139.5f, 35.25f, 0 } << u"139.51"_qs
                                       << u"北緯35.25°"_qs << QPointF(910.0965, 0.0458);
    // The typed values are less negative than the origin's, so the centre moves east and north and
    // both offsets are positive.
    QTest::newRow("south and west of Greenwich") << Fix { -139.5f, -35.25f,
        40 } << u"西経139.49°"_qs << u"-35.24"_qs << QPointF(910.2139, 1109.4118);
}

void TestViewFields::typedOriginMovesTheCentre()
{
    QFETCH(Fix, origin);
    QFETCH(QString, longitude);
    QFETCH(QString, latitude);
    QFETCH(QPointF, centre);

    auto track = metricTrack(origin);
    const PlotView automatic { 0, 0, 100, ViewAxis::Width };
    const ViewFields shown = viewFields(*track, automatic);
    // The width text is passed back as shown, so only the centre may change and the width must
    // still be 100.
    const ViewRequest request
        = requestedView(*track, automatic, shown, longitude, latitude, shown.widthText);
    QVERIFY2(request.view, qPrintable(request.message));
    // The expected offsets are rounded to four decimals; a tolerance of 1 mm is well above that
    // rounding.
    QVERIFY2(std::abs(request.view->centreX - centre.x()) < 1e-3
            && std::abs(request.view->centreY - centre.y()) < 1e-3,
        qPrintable(u"%1, %2"_qs.arg(request.view->centreX, 0, 'f', 4)
                       .arg(request.view->centreY, 0, 'f', 4)));
    QCOMPARE(request.view->width, 100.0);

    // The fields of the moved view say where its centre is.
    const ViewFields moved = viewFields(*track, *request.view);
    // The numeric fields are compared, not the rounded texts. 1e-9 degrees is about 0.1 mm on the
    // ground, so the way back from metres to degrees has to undo the way there closely.
    QVERIFY(std::abs(moved.longitude - *readLongitudeField(longitude).value) < 1e-9);
    QVERIFY(std::abs(moved.latitude - *readLatitudeField(latitude).value) < 1e-9);
}

void TestViewFields::untouchedFieldsKeepTheirValues()
{
    // A view that the mouse left somewhere between the fields' rounded texts.
    auto track = metricTrack({ 139.5f, 35.25f, 0 });
    const PlotView current { 123.456789, -98.7654321, 0.3333333, ViewAxis::Height };
    const ViewFields shown = viewFields(*track, current);
    // A width of 0.3333333 m shows as a bare "m", a text that readWidthField refuses. The request
    // below must succeed all the same, so a text equal to the shown one has to stand for the
    // current value and not be read again.
    QCOMPARE(shown.widthText, u"m"_qs);
    const ViewRequest same = requestedView(
        *track, current, shown, shown.longitudeText, shown.latitudeText, shown.widthText);
    QVERIFY(same.view);
    QCOMPARE(*same.view, current);

    // A typed width alone keeps the exact centre and the axis.
    const ViewRequest wider
        = requestedView(*track, current, shown, shown.longitudeText, shown.latitudeText, u"500"_qs);
    QVERIFY(wider.view);
    QCOMPARE(*wider.view, (PlotView { current.centreX, current.centreY, 500, ViewAxis::Height }));
}

void TestViewFields::degreeCentreAndWidth()
{
    auto track = degreeTrack();
    // The two stored longitudes differ by about 0.01001, not 0.01, and the field shows this as
    // ".01°".
    const PlotView automatic { 0, 0, double(track->pointX[2] - track->pointX[1]), ViewAxis::Width };
    const ViewFields shown = viewFields(*track, automatic);
    QCOMPARE(shown.longitudeText, u"東経139.7457°"_qs);
    QCOMPARE(shown.latitudeText, u"南緯35.25°"_qs);
    QCOMPARE(shown.widthText, u".01°"_qs);
    const ViewRequest request = requestedView(
        *track, automatic, shown, u"東経139.7557°"_qs, u"南緯35.24°"_qs, u".02°"_qs);
    QVERIFY2(request.view, qPrintable(request.message));
    // The centre is the typed value less the stored point 1. 139.7457f is about 139.745697, so the
    // offset is about 0.010003; comparing with 0.01 would miss the tolerance of 1e-12.
    QVERIFY(std::abs(request.view->centreX - (139.7557 - double(139.7457f))) < 1e-12);
    QVERIFY(std::abs(request.view->centreY - (-35.24 - double(-35.25f))) < 1e-12);
    QCOMPARE(request.view->width, 0.02);
    const ViewFields moved = viewFields(*track, *request.view);
    QCOMPARE(moved.longitudeText, u"東経139.7557°"_qs);
    QCOMPARE(moved.latitudeText, u"南緯35.24°"_qs);
    QCOMPARE(moved.widthText, u".02°"_qs);
}

void TestViewFields::otherModeReadsTheWidthAlone()
{
    auto track = metricTrack({ 139.5f, 35.25f, 0 });
    track->coordMode = 2;
    const PlotView current { 10, 20, 100, ViewAxis::Width };
    const ViewFields shown = viewFields(*track, current);
    QVERIFY(!shown.hasCentre);
    // Neither centre text can be read as a coordinate, yet the request must succeed: without a
    // centre position they are ignored, and 10 and 20 stay while the width becomes 40.
    const ViewRequest request
        = requestedView(*track, current, shown, u"text10"_qs, u"?"_qs, u"40"_qs);
    QVERIFY2(request.view, qPrintable(request.message));
    QCOMPARE(*request.view, (PlotView { 10, 20, 40, ViewAxis::Width }));

    // A degree track with no point has no point 1 to give the centre a position either.
    auto empty = degreeTrack();
    empty->pointCount = 0;
    QVERIFY(!viewFields(*empty, current).hasCentre);
}

void TestViewFields::refusalChangesNothing()
{
    auto track = metricTrack({ 139.5f, 35.25f, 0 });
    const PlotView current { 0, 0, 100, ViewAxis::Width };
    const ViewFields shown = viewFields(*track, current);
    // Longitude and width are valid here and only the latitude is out of range. The whole request
    // is still refused, so no half-applied view can result.
    ViewRequest request
        = requestedView(*track, current, shown, u"東経139.6°"_qs, u"北緯95°"_qs, u"50"_qs);
    QVERIFY(!request.view);
    QVERIFY(request.message.startsWith(u"原点の緯度「北緯95°」"_qs));
    // With the centre texts untouched, the zero width alone must cause the refusal and be named in
    // the message.
    request
        = requestedView(*track, current, shown, shown.longitudeText, shown.latitudeText, u"0m"_qs);
    QVERIFY(!request.view);
    QVERIFY(request.message.startsWith(u"幅「0m」"_qs));
}

// Runs the tests without creating an application object, as none of them needs an event loop or a
// widget. The moc output is included after the class because Q_OBJECT is used in a source file.
QTEST_APPLESS_MAIN(TestViewFields)
#include "tst_viewfields.moc"
