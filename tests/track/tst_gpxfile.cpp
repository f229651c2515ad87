/*
 * Checks the GPX reader and writer, both on bytes in memory and through the file functions that
 * choose a format and word the errors. On Unix the results are also held against gpsbabel, xmllint
 * and pyproj, so that a mistake shared by reader and writer does not cancel out. Tables of rows
 * come from the slots ending in _data, which Qt Test runs before the slot of the same name. Reads
 * mostly start from filledTrack(): after a success leftovers of it would show, and after a refusal
 * the record must still equal it.
 */
#include "filecontents.h"
#include "filledtrack.h"
#include "geodesy.h"
#include "gpxextension.h"
#include "gpxmessages.h"
#include "gpxreader.h"
#include "gpxschema.h"
#include "gpxwriter.h"
#include "trackcompare.h"
#include "trackfile.h"
#include "trackformat.h"
#include "tracksummary.h"

#ifdef Q_OS_UNIX
#include "namedpipe.h"
#endif

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Ends in a slash because sampleTrack() joins the file name to it directly.
const QString SAMPLES = QStringLiteral(QELVO_SOURCE_DIR "/examples/");
// Debian's own interpreter, where python3-pyproj is installed (another python3 may come first on
// the path).
const QString SYSTEM_PYTHON = QStringLiteral("/usr/bin/python3");

// A failed read is only logged and the record is returned all the same, so a test that could pass
// on an empty record has to check it, as readByGpsbabel() does with pointCount. The record lives
// on the heap because its arrays run to MAX_POINT_INDEX, 3000 points of three floats.
std::unique_ptr<TrackRecord> sampleTrack(const QString &name)
{
    auto t = std::make_unique<TrackRecord>();
    QString error;
    if (!readTrackFile(SAMPLES + name, *t, &error))
        qWarning() << error;
    return t;
}

// Runs a program to its end; its standard output, or a null array when it fails.
QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, arguments);
    // Covers a program that is not installed: the start fails and the caller gets the null array.
    if (!p.waitForStarted(10000))
        return {};
    p.write(input);
    // Closing the channel gives the child its end of input. The pyproj script reads standard input
    // to the end before it prints, so without this it would wait until the timeout below.
    p.closeWriteChannel();
    // A timeout, a crash and an exit code other than 0 count alike as failure. The child's error
    // output goes to the log, since the null result carries no reason.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << program << arguments << p.readAllStandardError();
        return {};
    }
    QByteArray out = p.readAllStandardOutput();
    // Success without output must not look like failure, and an empty read may come back null. Two
    // callers depend on the difference: the import of pyproj prints nothing, and gpsbabel prints
    // nothing when it writes to a file.
    return out.isNull() ? QByteArray("") : out;
}

// The value that the shortest decimal text of a single-precision number stands for.
double decimalOf(float value)
{
    // to_chars writes no terminating zero, so the length is taken from the returned pointer. For
    // 139.7671f the text is "139.7671" and the result 139.7671, while widening the float itself
    // would give about 139.767105, which is further off than the 1e-6 that readByGpsbabel()
    // allows.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, r.ptr - buffer).toDouble();
}

// A refusal by the writer is only logged, so this is meant for records that GPX can hold;
// refusesTracksGpxCannotHold() looks at refusals through writeTrackFile() instead.
QByteArray gpxOf(const TrackRecord &t)
{
    QByteArray bytes;
    QString reason;
    if (!gpxBytes(t, &bytes, &reason))
        qWarning() << reason;
    return bytes;
}

// Reads from memory, without the file name and format choice that readTrackFile() adds. The reader
// is handed a place for its reason even when the caller wants none. wantedTrack counts from 1.
bool readGpxBytes(const QByteArray &bytes, TrackRecord &t, QString *reason = nullptr,
    GpxFileDescription *file = nullptr, int wantedTrack = 1)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QString unused;
    return readGpx(buffer, t, reason ? reason : &unused, file, wantedTrack);
}

// A GPX 1.1 document with a track of the given points ("lat lon [ele [time]]" each).
QByteArray trackGpx(const QStringList &points)
{
    QByteArray gpx = "<?xml version=\"1.0\"?>\n"
                     "<gpx version=\"1.1\" creator=\"test\" "
                     "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><trkseg>\n";
    // Latitude and longitude must be there, since v[0] and v[1] are taken unchecked. The parts are
    // told apart by position: a time needs an altitude before it and can hold no space.
    for (const QString &p : points) {
        const QStringList v = p.split(QLatin1Char(' '));
        gpx += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\">").arg(v[0], v[1]).toUtf8();
        if (v.size() > 2)
            gpx += QStringLiteral("<ele>%1</ele>").arg(v[2]).toUtf8();
        if (v.size() > 3)
            gpx += QStringLiteral("<time>%1</time>").arg(v[3]).toUtf8();
        gpx += "</trkpt>\n";
    }
    return gpx + "</trkseg></trk>\n</gpx>\n";
}

// The track as gpsbabel reads it: rows of latitude, longitude and altitude.
QList<QList<double>> gpsbabelRows(const QString &gpxPath)
{
    // The switch -t makes gpsbabel handle tracks, so the two waypoints that the writer adds for
    // origin and end do not turn up as rows. The output file "-" is standard output, which run()
    // collects.
    const QByteArray csv = run(QStringLiteral("gpsbabel"),
        { QStringLiteral("-t"), QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"),
            gpxPath, QStringLiteral("-o"), QStringLiteral("unicsv"), QStringLiteral("-F"),
            QStringLiteral("-") });
    QList<QByteArray> lines = csv.trimmed().split('\n');
    QList<QList<double>> rows;
    // Splitting an empty array still gives one empty element, so the first line is looked at as
    // well. No rows are returned then, and the caller's comparison of counts fails.
    if (lines.isEmpty() || lines[0].trimmed().isEmpty())
        return rows;
    // The columns are looked up by their titles, so that others between or before them do no harm.
    const QList<QByteArray> header = lines.takeFirst().trimmed().split(',');
    const qsizetype lat = header.indexOf("Latitude"), lon = header.indexOf("Longitude"),
                    alt = header.indexOf("Altitude");
    if (lat < 0 || lon < 0 || alt < 0) {
        qWarning() << "unexpected columns" << header;
        return rows;
    }
    for (const QByteArray &line : lines) {
        // A plain split at commas will do as long as no field holds a quoted comma. The three
        // indexes are used unchecked, so each line must be as wide as the header.
        const QList<QByteArray> f = line.trimmed().split(',');
        rows.append({ f[lat].toDouble(), f[lon].toDouble(), f[alt].toDouble() });
    }
    return rows;
}

// lat lon of every trkpt as written, in full precision.
QList<QPair<double, double>> writtenTrackPoints(const QByteArray &gpx)
{
    // Matches lat before lon and plain decimals without an exponent. A point written in another
    // way would be passed over, which the caller notices by the count. Waypoints are left out
    // because the element name is part of the pattern.
    static const QRegularExpression trkpt(
        QStringLiteral("<trkpt lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\""));
    QList<QPair<double, double>> points;
    for (auto it = trkpt.globalMatch(QString::fromUtf8(gpx)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        points.append({ m.captured(1).toDouble(), m.captured(2).toDouble() });
    }
    return points;
}

const QByteArray GPX_HEAD = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" "
                            "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";

// The time that many seconds after 2024-05-01 00:00 UTC, as GPX writes it.
QString timeAfter(double seconds)
{
    // Rounded to whole milliseconds, so that sums of fractional steps do not leave traces: 7.4
    // gives 2024-05-01T00:00:07.400Z.
    return QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC)
        .addMSecs(qRound64(seconds * 1000))
        .toString(Qt::ISODateWithMs);
}

// One track of a segment per list, a point per time text in it (none for an empty text), each
// point a little north-east of the one before.
QByteArray timedTrackGpx(const QList<QStringList> &segments, const QByteArray &metadata = {})
{
    QByteArray gpx = GPX_HEAD + metadata + "<trk>\n";
    // Runs on across the segments, so no two points of the document share a position: point 0 is
    // at 35.0000 and point 1 at 35.0001, whatever segment they are in.
    int k = 0;
    for (const QStringList &segment : segments) {
        gpx += "<trkseg>\n";
        for (const QString &time : segment) {
            gpx += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\">")
                       .arg(35 + k * 0.0001, 0, 'f', 4)
                       .arg(135 + k * 0.0001, 0, 'f', 4)
                       .toUtf8();
            if (!time.isEmpty())
                gpx += "<time>" + time.toUtf8() + "</time>";
            gpx += "</trkpt>\n";
            ++k;
        }
        gpx += "</trkseg>\n";
    }
    return gpx + "</trk>\n</gpx>\n";
}

// Times at the given steps (seconds) from the start.
QStringList stepsFrom(double start, const QList<double> &steps)
{
    // Gives one time more than there are steps, because the start itself is the first: a start of
    // 100 with steps 5 and 3 gives seconds 100, 105 and 108. No steps give a single time, and
    // negative steps run backwards.
    QStringList times { timeAfter(start) };
    for (double step : steps)
        times.append(timeAfter(start += step));
    return times;
}

// The trimming takes off the line break that xmllint prints after a value. Should xmllint fail,
// the result is an empty text, which none of the values expected below equals.
QString xpath(const QString &path, const QString &expression)
{
    return QString::fromUtf8(
        run(QStringLiteral("xmllint"), { QStringLiteral("--xpath"), expression, path }))
        .trimmed();
}

} // namespace

// Lets a Fix be a column of a test table, which refusesTracksGpxCannotHold_data() uses for its
// point and origin.
Q_DECLARE_METATYPE(Fix)

class TestGpxFile : public QObject
{
    Q_OBJECT

private slots:
#ifdef Q_OS_UNIX
    // The slots that need an outside program are declared for Unix only. Their definitions carry
    // the same condition, and the two must agree, as moc makes calls to each slot it sees
    // declared.
    void readByGpsbabel_data();
    void readByGpsbabel();
    void gpx11Structure();
#endif
    void degreeTrackReadsBackBitForBit();
#ifdef Q_OS_UNIX
    void metricConversionMatchesPyproj();
    void readsGpsbabelFiles_data();
    void readsGpsbabelFiles();
#endif
    void thinsLongTrack();
    void intervalFromTimes_data();
    void intervalFromTimes();
    void tracksAndSegments_data();
    void tracksAndSegments();
    void tracksToChooseFrom_data();
    void tracksToChooseFrom();
    void whatIsDropped_data();
    void whatIsDropped();
    void badFiles_data();
    void badFiles();
    void xmlReasonsInOurWords_data();
    void xmlReasonsInOurWords();
    void refusesTracksGpxCannotHold_data();
    void refusesTracksGpxCannotHold();
    void formatByNameAndContent();
    void openRefusesWhatIsNoFile_data();
    void openRefusesWhatIsNoFile();
};

#ifdef Q_OS_UNIX
void TestGpxFile::readByGpsbabel_data()
{
    // One sample for each way a record holds its points: degrees, which are written as they are,
    // and metres from an origin, which the writer has to convert.
    QTest::addColumn<QString>("sample");
    QTest::newRow("degrees") << QStringLiteral("walk-degrees.trk");
    QTest::newRow("metres") << QStringLiteral("ride-metres.trk");
}
#endif

#ifdef Q_OS_UNIX
void TestGpxFile::readByGpsbabel()
{
    QFETCH(QString, sample);
    const auto track = sampleTrack(sample);
    // Stops here when the sample did not load; with no points the loop below would check nothing.
    QVERIFY(track->pointCount > 1);
    QTemporaryDir dir;
    QString error, warning;
    const QString path = dir.filePath(QStringLiteral("out.gpx"));
    QVERIFY2(writeTrackFile(path, *track, &error, &warning, TrackFormat::Gpx), qPrintable(error));
    // Validity is checked before the values, so that a malformed document is reported as such and
    // not as odd rows from gpsbabel.
    const QString invalid = gpxSchemaProblems(path);
    QVERIFY2(invalid.isEmpty(), qPrintable(invalid));

    const QList<QList<double>> rows = gpsbabelRows(path);
    QCOMPARE(rows.size(), qsizetype(track->pointCount));
    // The expected positions of a metric track come from the program's own conversion. This test
    // therefore shows that they survive writing and reading; metricConversionMatchesPyproj() tests
    // the conversion itself.
    const std::vector<GeoPosition> expected = geographicPoints(*track);
    for (int i = 0; i < track->pointCount; ++i) {
        const QString where = QStringLiteral("point %1: %2 %3 %4")
                                  .arg(i + 1)
                                  .arg(rows[i][0], 0, 'f', 7)
                                  .arg(rows[i][1], 0, 'f', 7)
                                  .arg(rows[i][2]);
        // A degree track's values are the decimals their single-precision values are written as.
        const bool metric = track->coordMode == 1;
        // The record's arrays start at 1 and hold longitude in pointX, latitude in pointY, while
        // the rows and the expected points start at 0. Point i of the rows is therefore slot i +
        // 1.
        const double latitude = metric ? expected[i].latitude : decimalOf(track->pointY[i + 1]);
        const double longitude = metric ? expected[i].longitude : decimalOf(track->pointX[i + 1]);
        // A millionth of a degree of latitude is about 11 cm on the ground.
        QVERIFY2(std::fabs(rows[i][0] - latitude) <= 1e-6, qPrintable(where));
        QVERIFY2(std::fabs(rows[i][1] - longitude) <= 1e-6, qPrintable(where));
        // unicsv prints altitudes with one decimal.
        QVERIFY2(std::fabs(rows[i][2] - track->pointZ[i + 1]) <= 0.05 + 1e-6, qPrintable(where));
    }
}
#endif

#ifdef Q_OS_UNIX
void TestGpxFile::gpx11Structure()
{
    const auto track = sampleTrack(QStringLiteral("ride-metres.trk"));
    QTemporaryDir dir;
    const QString path = writeFileIn(dir.path(), QStringLiteral("ride.gpx"), gpxOf(*track));
    // Unprefixed names in XPath 1.0 mean no namespace and would match nothing in a GPX document.
    // The expressions therefore go by position, or by local-name(), and name() then tells what
    // stands there.
    QCOMPARE(xpath(path, QStringLiteral("namespace-uri(/*)")),
        QStringLiteral("http://www.topografix.com/GPX/1/1"));
    QCOMPARE(xpath(path, QStringLiteral("string(/*/@version)")), QStringLiteral("1.1"));
    QCOMPARE(xpath(path, QStringLiteral("name(/*/*[1])")), QStringLiteral("metadata"));
    // metadata, the two waypoints, then the track; in a waypoint ele before name.
    QCOMPARE(xpath(path, QStringLiteral("name(/*/*[2])")), QStringLiteral("wpt"));
    QCOMPARE(xpath(path, QStringLiteral("name(/*/*[3])")), QStringLiteral("wpt"));
    QCOMPARE(xpath(path, QStringLiteral("name(/*/*[4])")), QStringLiteral("trk"));
    // Together with the names checked above this rules out anything else at the top level.
    QCOMPARE(xpath(path, QStringLiteral("count(/*/*)")), QStringLiteral("4"));
    // GPX 1.1 fixes the order of child elements, so a waypoint with its name before its altitude
    // would be invalid even though it holds the same values.
    QCOMPARE(xpath(path, QStringLiteral("name(/*/*[2]/*[1])")), QStringLiteral("ele"));
    QCOMPARE(xpath(path, QStringLiteral("name(/*/*[2]/*[2])")), QStringLiteral("name"));
    QCOMPARE(xpath(path, QStringLiteral("string(/*/*[2]/*[2])")), QStringLiteral("原点"));
    QCOMPARE(xpath(path, QStringLiteral("string(/*/*[3]/*[2])")), QStringLiteral("終点"));
    // The first waypoint carries the origin, in the shortest decimals of its single-precision
    // values and not in the longer ones that widening to double would give.
    QCOMPARE(xpath(path, QStringLiteral("string(/*/*[2]/@lat)")), QStringLiteral("35.0116"));
    QCOMPARE(xpath(path, QStringLiteral("string(/*/*[2]/@lon)")), QStringLiteral("135.7681"));
    QCOMPARE(xpath(path, QStringLiteral("string(/*/*[2]/*[1])")), QStringLiteral("38.5"));
    // desc comes before trkseg within trk, and the conversion is told there.
    QCOMPARE(xpath(path, QStringLiteral("name(/*/*[4]/*[1])")), QStringLiteral("desc"));
    QCOMPARE(xpath(path, QStringLiteral("name(/*/*[4]/*[2])")), QStringLiteral("extensions"));
    QCOMPARE(xpath(path, QStringLiteral("name(/*/*[4]/*[3])")), QStringLiteral("trkseg"));
    // The record's own values: the track's in the track's extensions, each point's metres in its.
    const QString own = QStringLiteral("/*/*[4]/*[2]/*[namespace-uri()='%1' and local-name()='%2']")
                            .arg(QELVO_GPX_NAMESPACE, QelvoGpx::TRACK);
    QCOMPARE(xpath(path, QStringLiteral("count(/*/*[4]/*[2]/*)")), QStringLiteral("1"));
    // Joining the four attributes allows one comparison: 400 points, an interval of 2, coordinate
    // mode 1 and auxiliary code 1. A missing attribute would leave a gap in the text and fail too.
    QCOMPARE(xpath(path,
                 QStringLiteral("concat(%1/@pointCount, ' ', %1/@sampleInterval, ' ', "
                                "%1/@coordMode, ' ', %1/@auxCode)")
                     .arg(own)),
        QStringLiteral("400 2 1 1"));
    QCOMPARE(xpath(path,
                 QStringLiteral("concat(%1/*[local-name()='originFix']/@x, ' ', "
                                "%1/*[local-name()='endFix']/@z)")
                     .arg(own)),
        QStringLiteral("135.7681 45.1"));
    // Looks at the prefix alone; the digest after it depends on the positions written.
    QVERIFY(xpath(path, QStringLiteral("string(%1/@positions)").arg(own)).startsWith("sha1:"));
    // In each point the extensions are the second child, after the altitude. The metres kept there
    // allow a metric record to be read back without going through degrees again.
    QCOMPARE(xpath(path,
                 QStringLiteral("concat(//*[local-name()='trkpt'][1]/*[2]/*/@x, ' ', "
                                "//*[local-name()='trkpt'][1]/*[2]/*/@y)")),
        QStringLiteral("2.8 8.9"));
    // Equals the point count, so no point lacks its own metres.
    QCOMPARE(xpath(path,
                 QStringLiteral("count(//*[local-name()='trkpt']/*[local-name()='extensions'])")),
        QStringLiteral("400"));
    QVERIFY(xpath(path, QStringLiteral("string(/*/*[4]/*[1])"))
                .contains(QLatin1String("LocalCartesian")));
    // The first child of the metadata holds the values in words. A later read can take the
    // interval from such a text where the points have no times, as rows of
    // intervalFromTimes_data() show.
    const QString metadata = xpath(path, QStringLiteral("string(/*/*[1]/*[1])"));
    QVERIFY2(metadata.contains(QStringLiteral("サンプリング間隔 2 秒"))
            && metadata.contains(QStringLiteral("点の数 400"))
            && metadata.contains(QStringLiteral("座標モード 1")),
        qPrintable(metadata));
    // The interval is told as a number only; no time element appears anywhere in the document, so
    // no clock time is made up for the points.
    QCOMPARE(xpath(path, QStringLiteral("count(//*[local-name()='time'])")), QStringLiteral("0"));
}
#endif

void TestGpxFile::degreeTrackReadsBackBitForBit()
{
    auto track = std::make_unique<TrackRecord>();
    // The global generator is seeded afresh by each run, so a failure may not come back with the
    // next one. The message of trackDifference() is then the record of what went wrong.
    auto *random = QRandomGenerator::global();
    // The greatest count that is kept whole; one point more would be thinned, which
    // thinsLongTrack() covers. Slot 0 stays unused.
    track->pointCount = MAX_POINT_INDEX;
    track->sampleInterval = 255;
    for (int i = 1; i <= MAX_POINT_INDEX; ++i) {
        track->pointX[i] = float(random->bounded(360.0) - 180.0);
        track->pointY[i] = float(random->bounded(180.0) - 90.0);
        track->pointZ[i] = float(random->bounded(20000.0) - 500.0);
    }
    // The ends of the ranges, the smallest numbers and a signed zero.
    track->pointX[1] = -180.0f;
    track->pointY[1] = 90.0f;
    track->pointZ[1] = -0.0f;
    // The smallest positive single-precision number, about 1.4e-45. It comes back only if neither
    // the writing nor the reading goes through a step that flushes such numbers to zero.
    track->pointX[2] = std::numeric_limits<float>::denorm_min();
    track->pointY[2] = -std::numeric_limits<float>::min();
    // An altitude has no range of its own here other than that of single precision, so its largest
    // value has to pass.
    track->pointZ[2] = std::numeric_limits<float>::max();
    // The last value below 180, about 179.99998. Written with too few digits it would read back as
    // 180.
    track->pointX[3] = std::nextafter(180.0f, 0.0f);
    track->pointY[3] = 1e-7f;
    track->pointZ[3] = 0.1f;

    // Starts from a record full of other values, so that fields the reader fails to set are found
    // by the comparison below.
    auto held = std::make_unique<TrackRecord>(filledTrack());
    QString reason;
    GpxFileDescription file;
    QVERIFY2(readGpxBytes(gpxOf(*track), *held, &reason, &file), qPrintable(reason));
    // Read and kept are equal at the limit itself, so thinning begins above 3000 points and not at
    // it.
    QCOMPARE(file.pointsRead, qint64(MAX_POINT_INDEX));
    QCOMPARE(file.pointsKept, MAX_POINT_INDEX);
    // Nothing is rounded away on the way back out as GPX.
    QVERIFY(!file.roundedForGpx);
    // Nothing of the track held before stays: fixes, codes and scratch are zero.
    const QString difference = trackDifference(*held, *track);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // Magnitudes below single precision's read as zeros of their sign.
    QVERIFY(readGpxBytes(trackGpx({ QStringLiteral("1e-50 -1e-60 +1e-70") }), *held));
    QCOMPARE(held->pointCount, 1);
    QCOMPARE(held->pointY[1], 0.0f);
    // Comparing with 0.0f passes for negative zero as well, so the sign is asked for separately.
    // Latitude "1e-50" must give +0 and longitude "-1e-60" must give -0.
    QCOMPARE(std::signbit(held->pointY[1]), false);
    QCOMPARE(std::signbit(held->pointX[1]), true);
    QCOMPARE(held->pointX[1], 0.0f);
    QCOMPARE(held->pointZ[1], 0.0f);

    // A track of no points writes an empty segment and reads back as such.
    auto empty = std::make_unique<TrackRecord>();
    // No logger has a negative interval, and without points there are no times to take one from.
    // The value can only come back from what the writer noted about the record itself.
    empty->sampleInterval = -3;
    QVERIFY(readGpxBytes(gpxOf(*empty), *held));
    QVERIFY2(trackDifference(*held, *empty).isEmpty(), qPrintable(trackDifference(*held, *empty)));
}

#ifdef Q_OS_UNIX
void TestGpxFile::metricConversionMatchesPyproj()
{
    // The import prints nothing when it succeeds, so this works because run() tells an empty
    // output from a failed program. Without pyproj the test is skipped and not failed.
    if (run(SYSTEM_PYTHON, { QStringLiteral("-c"), QStringLiteral("import pyproj") }).isNull())
        QSKIP("/usr/bin/python3 with pyproj (python3-pyproj) is needed");
    // The sample ride, and a track far from the equator that crosses the antimeridian.
    auto far = std::make_unique<TrackRecord>();
    // At 64.5 degrees south 9000 m are about 0.19 degrees of longitude, so from the origin at
    // 179.99 the third point lies near -179.82. A conversion that does not bring longitudes back
    // into range is found out here.
    far->coordMode = 1;
    far->pointCount = 4;
    far->originFix = { 179.99f, -64.5f, 120.0f };
    far->endFix = { -179.9f, -64.4f, 80.0f };
    const float east[] = { 0, 500, 9000, 25000 }, north[] = { 0, -300, 4000, 12000 },
                up[] = { 120, 130, 90, 2000 };
    // The lists start at 0 and the record's slots at 1.
    for (int i = 0; i < 4; ++i) {
        far->pointX[i + 1] = east[i];
        far->pointY[i + 1] = north[i];
        far->pointZ[i + 1] = up[i];
    }
    const auto ride = sampleTrack(QStringLiteral("ride-metres.trk"));
    for (const TrackRecord *track : { ride.get(), far.get() }) {
        // The first line is the origin as latitude, longitude and height, the order in which the
        // script unpacks it. With 17 digits it is exactly the value the program computes from.
        QByteArray input = QStringLiteral("%1 %2 %3\n")
                               .arg(track->originFix.y, 0, 'g', 17)
                               .arg(track->originFix.x, 0, 'g', 17)
                               .arg(track->originFix.z, 0, 'g', 17)
                               .toLatin1();
        // One line per point: east, north and up. The record holds altitudes, while the
        // topocentric step wants the height above the origin, so the origin's is taken off: in the
        // far track 130 becomes 10. The subtraction is done in double precision to lose nothing on
        // the way.
        for (int i = 1; i <= track->pointCount; ++i)
            input += QStringLiteral("%1 %2 %3\n")
                         .arg(track->pointX[i], 0, 'g', 9)
                         .arg(track->pointY[i], 0, 'g', 9)
                         .arg(double(track->pointZ[i]) - double(track->originFix.z), 0, 'g', 9)
                         .toLatin1();
        // The pipeline goes from the local axes back to earth-centred coordinates, from these to
        // longitude and latitude in radians, and then to degrees. It returns longitude first, but
        // the script prints latitude first, as the comparison below expects. The Python lines must
        // begin in the first column, because the raw string passes their indentation on.
        const QByteArray script = R"(
import sys
from pyproj import Transformer
lines = sys.stdin.read().split("\n")
lat0, lon0, h0 = lines[0].split()
t = Transformer.from_pipeline(
    "+proj=pipeline +step +inv +proj=topocentric +ellps=WGS84 +lat_0=%s +lon_0=%s +h_0=%s "
    "+step +inv +proj=cart +ellps=WGS84 +step +proj=unitconvert +xy_in=rad +xy_out=deg"
    % (lat0, lon0, h0))
for line in lines[1:]:
    if line:
        e, n, u = map(float, line.split())
        lon, lat, h = t.transform(e, n, u)
        print("%.12f %.12f" % (lat, lon))
)";
        const QList<QByteArray> expected
            = run(SYSTEM_PYTHON, { QStringLiteral("-c"), QString::fromUtf8(script) }, input)
                  .trimmed()
                  .split('\n');
        // Taken from the text of the document and not from a record read back, which would have
        // rounded the positions to single precision.
        const QList<QPair<double, double>> written = writtenTrackPoints(gpxOf(*track));
        QCOMPARE(written.size(), qsizetype(track->pointCount));
        // Also catches a failed script: its empty output splits into one element, which does not
        // match the count of either track.
        QCOMPARE(expected.size(), written.size());
        for (qsizetype i = 0; i < written.size(); ++i) {
            const QList<QByteArray> e = expected[i].split(' ');
            double dLon = std::fabs(written[i].second - e[1].toDouble());
            // On the two sides of the antimeridian close points have longitudes almost 360 apart.
            // For 179.9999 and -179.9999 the plain difference is 359.9998, and the shorter way
            // round is 0.0002.
            dLon = std::min(dLon, 360.0 - dLon);
            const QString where = QStringLiteral("point %1: %2 %3 against %4")
                                      .arg(i + 1)
                                      .arg(written[i].first, 0, 'f', 9)
                                      .arg(written[i].second, 0, 'f', 9)
                                      .arg(QString::fromLatin1(expected[i]));
            // A hundred-millionth of a degree is about a millimetre, far finer than
            // single-precision degrees, so the conversion has to run in double precision up to the
            // written text.
            QVERIFY2(std::fabs(written[i].first - e[0].toDouble()) < 1e-8, qPrintable(where));
            QVERIFY2(dLon < 1e-8, qPrintable(where));
        }
    }
}
#endif

#ifdef Q_OS_UNIX
void TestGpxFile::readsGpsbabelFiles_data()
{
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QString>("version");
    // Four shapes in two versions give eight rows. The transforms turn the waypoints into a track
    // or a route; "del" removes the waypoints afterwards, and the row without it leaves both in
    // the file. The empty transform keeps plain waypoints.
    for (const char *version : { "1.0", "1.1" }) {
        QTest::addRow("track %s", version) << QStringLiteral("trk=wpt,del") << version;
        QTest::addRow("route %s", version) << QStringLiteral("rte=wpt,del") << version;
        QTest::addRow("waypoints %s", version) << QString() << version;
        QTest::addRow("track and waypoints %s", version) << QStringLiteral("trk=wpt") << version;
    }
}
#endif

#ifdef Q_OS_UNIX
void TestGpxFile::readsGpsbabelFiles()
{
    QFETCH(QString, transform);
    QFETCH(QString, version);
    // A Fix is given as longitude, latitude and altitude, while the lines of the CSV below begin
    // with latitude. The same four points stand in both, so a change to one needs the same change
    // in the other.
    const QList<Fix> points = { { 139.7671f, 35.6812f, -3.0f }, { 139.77f, 35.69f, 12.25f },
        { -0.1276f, 51.5072f, 11.0f }, { -58.3816f, -34.6037f, 25.5f } };
    const QByteArray csv = "lat,lon,alt\n"
                           "35.6812,139.7671,-3\n"
                           "35.69,139.77,12.25\n"
                           "51.5072,-0.1276,11\n"
                           "-34.6037,-58.3816,25.5\n";
    QTemporaryDir dir;
    const QString csvPath = writeFileIn(dir.path(), QStringLiteral("points.csv"), csv);
    const QString gpxPath = dir.filePath(QStringLiteral("made.gpx"));
    QStringList arguments
        = { QStringLiteral("-i"), QStringLiteral("unicsv"), QStringLiteral("-f"), csvPath };
    // No switch may be passed for the empty transform, since gpsbabel would look for a filter
    // argument after it.
    if (!transform.isEmpty())
        arguments << QStringLiteral("-x") << QStringLiteral("transform,") + transform;
    arguments << QStringLiteral("-o") << QStringLiteral("gpx,gpxver=") + version
              << QStringLiteral("-F") << gpxPath;
    // gpsbabel writes to a file and prints nothing here, so only a null result means that it
    // failed.
    QVERIFY(!run(QStringLiteral("gpsbabel"), arguments).isNull());
    QFile made(gpxPath);
    QVERIFY(made.open(QIODevice::ReadOnly));
    // Makes sure that gpsbabel wrote the version asked for: "1.0" becomes the ending "GPX/1/0" of
    // the namespace. Otherwise the rows for one version could pass on files of the other.
    QVERIFY(made.readAll().contains(
        "xmlns=\"http://www.topografix.com/GPX/" + version.toLatin1().replace('.', '/') + '"'));

    // Reads over a filled record and compares with an otherwise empty one, so the interval, the
    // codes and both fixes must come back as zero from a file that tells nothing of them.
    auto held = std::make_unique<TrackRecord>(filledTrack());
    QString error;
    OpenedTrack opened;
    QVERIFY2(
        readTrackFile(gpxPath, *held, &error, &opened, 1, TrackFormat::Gpx), qPrintable(error));
    // Nothing was thinned, joined or left out that the user would have to be told of. This holds
    // in the row with both a track and waypoints too: the waypoints are passed over silently.
    QVERIFY(opened.notice.isEmpty());
    auto expected = std::make_unique<TrackRecord>();
    expected->pointCount = int(points.size());
    for (int i = 0; i < points.size(); ++i) {
        expected->pointX[i + 1] = points[i].x;
        expected->pointY[i + 1] = points[i].y;
        expected->pointZ[i + 1] = points[i].z;
    }
    QVERIFY2(
        trackDifference(*held, *expected).isEmpty(), qPrintable(trackDifference(*held, *expected)));
}
#endif

void TestGpxFile::thinsLongTrack()
{
    // Point k (0-based) lies at latitude k / 1000, so each kept point tells where it came from.
    constexpr int total = 7001;
    // Latitude runs from 0 to 7, longitude from 35 down to -35, and the altitude is k itself.
    // Whole numbers of this size are exact in single precision, so pointZ gives back the number of
    // the source point.
    QStringList points;
    for (int k = 0; k < total; ++k)
        points.append(QStringLiteral("%1 %2 %3 %4")
                          .arg(k / 1000.0, 0, 'f', 3)
                          .arg(-k / 100.0 + 35)
                          .arg(k)
                          .arg(timeAfter(k)));
    QTemporaryDir dir;
    const QString path = writeFileIn(dir.path(), QStringLiteral("long.gpx"), trackGpx(points));
    auto held = std::make_unique<TrackRecord>(filledTrack());
    QString error;
    OpenedTrack opened;
    QVERIFY2(readTrackFile(path, *held, &error, &opened, 1, TrackFormat::Gpx), qPrintable(error));
    QCOMPARE(held->pointCount, MAX_POINT_INDEX);
    // The notice has to name how many points there were, how many are left and the file.
    QVERIFY2(opened.notice.contains(QLatin1String("7001"))
            && opened.notice.contains(QLatin1String("3000"))
            && opened.notice.contains(QDir::toNativeSeparators(path)),
        qPrintable(opened.notice));
    // The points were a second apart; the kept ones are 2 or 3 seconds apart, mostly 2.
    QCOMPARE(held->sampleInterval, qint16(2));
    // Thinning makes the steps uneven, 2 and 3 seconds in turn. That unevenness comes from the
    // program and not from the file, so it is not reported as irregular times.
    QVERIFY2(!opened.notice.contains(QStringLiteral("時刻")), qPrintable(opened.notice));
    int previous = -1;
    for (int i = 1; i <= MAX_POINT_INDEX; ++i) {
        const int k = int(held->pointZ[i]);
        QCOMPARE(held->pointY[i], float(k / 1000.0));
        // Before the first point previous is -1 and a step of 1 is allowed, so point 0 has to be
        // kept. After that 2999 steps cover 7000 seconds, about 2.33 each, so an even choice never
        // skips further than 3.
        QVERIFY2(k > previous && k - previous <= (previous < 0 ? 1 : 3),
            qPrintable(QStringLiteral("point %1 from %2 after %3").arg(i).arg(k).arg(previous)));
        previous = k;
    }
    QCOMPARE(int(held->pointZ[1]), 0);
    // Together with the line above this pins both ends: thinning drops points from between them
    // and not from the end of the track.
    QCOMPARE(previous, total - 1);
    // Even: each half of the kept points covers half of the points read.
    QVERIFY(std::abs(int(held->pointZ[1500]) - total / 2) <= 3);
}

void TestGpxFile::intervalFromTimes_data()
{
    QTest::addColumn<QByteArray>("gpx");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("told"); // the notice's line on the interval, or none

    // The simple case of one segment; rows that need several, or metadata, call timedTrackGpx()
    // themselves.
    auto one = [](const QStringList &times) { return timedTrackGpx({ times }); };
    QTest::newRow("every 5 s") << one(stepsFrom(0, { 5, 5, 5, 5, 5, 5, 5 })) << 5 << QString();
    // Sorted, the steps are 4, 4.5, 5, 5, 5.5 and 6, with a median of 5. The furthest are a whole
    // second away from it, which is still not told.
    QTest::newRow("within a second of 5 s")
        << one(stepsFrom(0, { 5, 6, 4, 4.5, 5.5, 5 })) << 5 << QString();
    // The sorted steps 3, 5, 5, 5, 5, 45 have the median 5, so a single long wait does not move
    // the interval. An average would give about 11. The spread is told, because 45 lies far from
    // the median.
    QTest::newRow("irregular") << one(stepsFrom(100, { 5, 5, 5, 5, 45, 3 })) << 5
                               << QStringLiteral("時刻の間隔が一定ではありません（3 秒から 45 "
                                                 "秒まで、中央値 5 秒）。サンプリング間隔は 5 "
                                                 "秒としました。");
    // With an even number of steps the median is the mean of the middle two: 2, 2, 4, 4 gives 3.
    // Each step is one second from it, so nothing is told.
    QTest::newRow("median between two steps")
        << one(stepsFrom(0, { 2, 4, 2, 4 })) << 3 << QString();
    // The steps are regular, but the record holds whole seconds, so the rounding itself is what
    // the user hears of.
    QTest::newRow("median rounded, and told")
        << one(stepsFrom(0, { 7.4, 7.4, 7.4 })) << 7
        << QStringLiteral("時刻の間隔の中央値 7.4 秒を丸めて、サンプリング間隔は 7 秒としました。");
    // A median below one second gives 0 and is not rounded up: 0.5, and 0.99 in the next row,
    // would otherwise become an interval of 1 that the file does not have.
    QTest::newRow("half a second: sub-second logging")
        << one(stepsFrom(0, { 0.5, 0.5, 0.5 })) << 0
        << QStringLiteral("時刻の間隔の中央値 0.5 秒は 1 秒未満で、ロガーの間隔（1〜255 秒）に"
                          "ないので、サンプリング間隔は 0 秒としました。");
    QTest::newRow("0.99 s: sub-second logging") << one(stepsFrom(0, { 0.99, 0.99, 0.99 })) << 0
                                                << QStringLiteral("中央値 0.99 秒は 1 秒未満");
    // From one second on a half is rounded up, so 1.5 gives 2.
    QTest::newRow("1.5 s rounds to 2 s, and told")
        << one(stepsFrom(0, { 1.5, 1.5, 1.5 })) << 2
        << QStringLiteral("中央値 1.5 秒を丸めて、サンプリング間隔は 2 秒");
    // The upper end of the range belongs to it; the row after this one shows that a longer median
    // gives 0 and is not cut down to 255.
    QTest::newRow("255 s, the longest") << one(stepsFrom(0, { 255, 255 })) << 255 << QString();
    QTest::newRow("longer than 255 s")
        << one(stepsFrom(0, { 300, 300, 300 })) << 0
        << QStringLiteral("時刻の間隔の中央値 300 秒は 1〜255 秒の範囲にないので、サンプリング"
                          "間隔は 0 秒としました。");
    QTest::newRow("sub-second") << one(stepsFrom(0, { 0.2, 0.2, 0.25 })) << 0
                                << QStringLiteral("中央値 0.2 秒は 1 秒未満");
    // A negative median is reported as it is and not by its size, so a track with its times
    // reversed does not pass for one of 5 seconds.
    QTest::newRow("backwards") << one(stepsFrom(60, { -5, -5 })) << 0
                               << QStringLiteral("中央値 -5 秒は 1〜255 秒の範囲にない");
    // The times are 0, 5, 10 and 15 seconds with the third taken out. Steps of 5 could still be
    // guessed, but one point without a time is enough to give up the interval.
    QStringList gap = stepsFrom(0, { 5, 5, 5 });
    gap[2].clear();
    QTest::newRow("a point without a time")
        << one(gap) << 0
        << QStringLiteral("時刻を読める点は 4 個のうち 3 個だけなので、サンプリング間隔は 0 "
                          "秒としました。");
    // Counts like a missing time: three of the four can be read, so the message is the same as in
    // the row above.
    QStringList unreadable = stepsFrom(0, { 5, 5, 5 });
    unreadable[1] = QStringLiteral("yesterday");
    QTest::newRow("a time that does not read")
        << one(unreadable) << 0 << QStringLiteral("時刻を読める点は 4 個のうち 3 個だけ");
    // The third text has the form of a time but names month 13. When none can be read the notice
    // has another wording, quotes the first text, and treats the points as having no times.
    QStringList allUnreadable { QStringLiteral("yesterday"), QStringLiteral("today"),
        QStringLiteral("2024-13-01T00:00:00Z") };
    QTest::newRow("no time that reads")
        << one(allUnreadable) << 0
        << QStringLiteral("点の時刻 3 個はどれも時刻として読めない（最初は「yesterday」）ので、"
                          "時刻のない点として読みました。");
    // Second 60 counts as 00:00:00 of the next day, so the four times are one second apart. Taken
    // as unreadable, it would leave three of four times and an interval of 0.
    QTest::newRow("a leap second is the second after 23:59:59")
        << one({ QStringLiteral("2016-12-31T23:59:58Z"), QStringLiteral("2016-12-31T23:59:59Z"),
               QStringLiteral("2016-12-31T23:59:60Z"), QStringLiteral("2017-01-01T00:00:01Z") })
        << 1 << QString();
    // Nine hours ahead of UTC the leap second falls at 08:59:60. In UTC the three times are
    // 23:59:59.5, 00:00:00.5 and 00:00:01.5, again a second apart.
    QTest::newRow("a leap second with a fraction and a zone") << one(
        { QStringLiteral("2017-01-01T08:59:59.5+09:00"),
            QStringLiteral("2017-01-01T08:59:60.5+09:00"),
            QStringLiteral("2017-01-01T00:00:01.5Z") }) << 1 << QString();
    // In UTC these are seconds 0, 5, 10 and 15 of the same day. The second has spaces around it,
    // the third no zone and the fourth the offset -00:00; reading any of them as local time would
    // upset the steps.
    QTest::newRow("zones, and a time without one is UTC")
        << one({ QStringLiteral("2024-05-01T09:00:00+09:00"),
               QStringLiteral(" 2024-05-01T00:00:05Z "), QStringLiteral("2024-05-01T00:00:10"),
               QStringLiteral("2024-05-01T00:00:15.000-00:00") })
        << 5 << QString();
    // From 10 to 3600 seconds there is a gap of 3590. Counted as a step, it would leave the median
    // at 5 but have the times reported as irregular.
    QTest::newRow("the pause between segments is no step")
        << timedTrackGpx({ stepsFrom(0, { 5, 5 }), stepsFrom(3600, { 5, 5 }) }) << 5 << QString();
    // Two timed points, but no two in the same segment, so there is no step to measure. The
    // interval is 0 and nothing is said of it.
    QTest::newRow("one point a segment")
        << timedTrackGpx({ stepsFrom(0, {}), stepsFrom(30, {}) }) << 0 << QString();
    QTest::newRow("no times") << one({ QString(), QString(), QString() }) << 0 << QString();
    // The wording is what the writer puts into its own metadata, so this text and the writer's
    // have to change together.
    const QByteArray metadata = "<metadata><desc>サンプリング間隔 7 秒</desc></metadata>\n";
    QTest::newRow("no times, the interval this program wrote")
        << timedTrackGpx({ { QString(), QString() } }, metadata) << 7 << QString();
    // Both sources are there and disagree, 5 by the times and 7 by the text; the times of the
    // points win.
    QTest::newRow("times before the interval this program wrote")
        << timedTrackGpx({ stepsFrom(0, { 5, 5 }) }, metadata) << 5 << QString();
}

void TestGpxFile::intervalFromTimes()
{
    QFETCH(QByteArray, gpx);
    QFETCH(int, interval);
    QFETCH(QString, told);
    // The filled record has an interval of its own, so a reader that leaves the field alone does
    // not pass by luck in the rows that expect 0.
    auto held = std::make_unique<TrackRecord>(filledTrack());
    QString reason;
    GpxFileDescription file;
    QVERIFY2(readGpxBytes(gpx, *held, &reason, &file), qPrintable(reason));
    QCOMPARE(held->sampleInterval, qint16(interval));
    const QString notice = gpxReadNoticeOf(QStringLiteral("ファイル「t.gpx」"), file);
    // An empty text does not mean an empty notice: a file of two segments is still told to be
    // joined. So these rows ask only that the word for time does not appear.
    if (told.isEmpty())
        QVERIFY2(!notice.contains(QStringLiteral("時刻")), qPrintable(notice));
    else
        QVERIFY2(notice.startsWith(QStringLiteral("ファイル「t.gpx」を GPX として読みました。\n"))
                && notice.contains(told),
            qPrintable(notice));
}

namespace {

// The points of a segment: count points at latitude base + k / 1000.
QByteArray segmentGpx(int base, int count)
{
    // The base shows which segment a point came from, and the thousandths show its place in it:
    // base 11 and k = 1 give latitude 11.001.
    QByteArray gpx = "<trkseg>";
    for (int k = 0; k < count; ++k)
        gpx += QStringLiteral("<trkpt lat=\"%1\" lon=\"135\"/>").arg(base + k / 1000.0).toUtf8();
    return gpx + "</trkseg>\n";
}

// Routes lie on longitude 136 and the segments above on 135, which keeps the two apart in a
// record.
QByteArray routeGpx(int base, int count)
{
    QByteArray gpx = "<rte>";
    for (int k = 0; k < count; ++k)
        gpx += QStringLiteral("<rtept lat=\"%1\" lon=\"136\"/>").arg(base + k / 1000.0).toUtf8();
    return gpx + "</rte>\n";
}

// The southern latitudes occur nowhere else in these documents, so a first latitude of -1 means
// that the waypoints were read. MIXED below is put together from this and GPX_HEAD when the
// program starts; constants of one file are set up in their order, so both must stay above it.
const QByteArray WAYPOINTS = "<wpt lat=\"-1\" lon=\"1\"/><wpt lat=\"-2\" lon=\"2\"/>"
                             "<wpt lat=\"-3\" lon=\"3\"/>\n";

// Two tracks with points (5 in two segments, and 4) around an empty one, a route of 2 points and
// three waypoints.
const QByteArray MIXED = GPX_HEAD + "<trk><name>A</name>" + segmentGpx(10, 3) + "<trkseg/>"
    + segmentGpx(11, 2) + "</trk>\n<trk><trkseg/></trk>\n<trk>" + segmentGpx(20, 4) + "</trk>\n"
    + routeGpx(30, 2) + WAYPOINTS + "</gpx>\n";

} // namespace

void TestGpxFile::tracksAndSegments_data()
{
    QTest::addColumn<QByteArray>("gpx");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("points"); // -1: refused
    QTest::addColumn<double>("firstLatitude");
    QTest::addColumn<QList<int>>("segmentStarts");
    QTest::addColumn<QString>("told"); // the reason, or the notice's line after its first

    // Track A has 3 points, an empty segment and 2 more. The second segment with points begins at
    // point 4, counted from 1, and the empty one adds neither a start nor to the total of 3
    // segments told.
    QTest::newRow("the first track")
        << MIXED << 1 << 5 << 10.0 << QList<int> { 4 }
        << QStringLiteral("点のあるトラックが 2 本（セグメントは計 3）あり、1 本目（セグメント "
                          "2、点 5 個）を読みました。ほかのトラックは読んでいません。2 "
                          "つのセグメントは一本の線につなぎました。");
    // Number 2 is the third trk element of the file, as the empty one in between is skipped in the
    // counting. It has a single segment, so the list of starts is empty.
    QTest::newRow("the second track, the empty one not counted")
        << MIXED << 2 << 4 << 20.0 << QList<int>()
        << QStringLiteral("点のあるトラックが 2 本（セグメントは計 3）あり、2 本目（セグメント "
                          "1、点 4 個）を読みました。ほかのトラックは読んでいません。");
    // The count of -1 marks a row that must be refused; its text is then the whole reason and not
    // a part of the notice.
    QTest::newRow("no third track") << MIXED << 3 << -1 << 0.0 << QList<int>()
                                    << QStringLiteral("3 本目のトラックはありません（点のある"
                                                      "トラックは 2 本です）。");
    // A track without points does not stop the search: routes come next, and of these the first is
    // taken. The waypoints are there to show that routes go before them.
    const QByteArray routes = GPX_HEAD + "<trk><trkseg/></trk>" + routeGpx(30, 2) + routeGpx(40, 3)
        + WAYPOINTS + "</gpx>\n";
    QTest::newRow("the first route where no track has points")
        << routes << 1 << 2 << 30.0 << QList<int>()
        << QStringLiteral("点のあるルートが 2 本あり、1 本目（点 2 "
                          "個）を読みました。ほかのルートは読んでいません。");
    // The step down to routes is made for number 1 only. Although the file has two routes, asking
    // for a second track is refused.
    QTest::newRow("no second track where none has points")
        << routes << 2 << -1 << 0.0 << QList<int>()
        << QStringLiteral("2 本目のトラックはありません（点のあるトラックはありません）。");
    // An empty route is passed over just as an empty track is, which leaves the waypoints. The
    // first of them has latitude -1.
    QTest::newRow("the waypoints where nothing else has points")
        << GPX_HEAD + WAYPOINTS + "<rte/></gpx>" << 1 << 3 << -1.0 << QList<int>() << QString();
    // The empty segment and the waypoints left aside are not worth a word, so the notice is empty.
    QTest::newRow("one track of one segment")
        << GPX_HEAD + "<trk><trkseg/>" + segmentGpx(50, 3) + "</trk>" + WAYPOINTS + "</gpx>" << 1
        << 3 << 50.0 << QList<int>() << QString();
}

void TestGpxFile::tracksAndSegments()
{
    QFETCH(QByteArray, gpx);
    QFETCH(int, wanted);
    QFETCH(int, points);
    QFETCH(double, firstLatitude);
    QFETCH(QList<int>, segmentStarts);
    QFETCH(QString, told);
    auto held = std::make_unique<TrackRecord>(filledTrack());
    // A second filled record to compare with, for the rows that are refused.
    const auto before = std::make_unique<TrackRecord>(filledTrack());
    QString reason;
    GpxFileDescription file;
    const bool read = readGpxBytes(gpx, *held, &reason, &file, wanted);
    if (points < 0) {
        QVERIFY(!read);
        // Compared as a whole, since the reason has to stand by itself without a file name in
        // front.
        QCOMPARE(reason, told);
        QVERIFY(trackDifference(*held, *before).isEmpty());
        return;
    }
    QVERIFY2(read, qPrintable(reason));
    QCOMPARE(held->pointCount, points);
    QCOMPARE(held->pointY[1], float(firstLatitude));
    // The starts are copied into a QList so that QCOMPARE can hold them against the column and
    // print both.
    QCOMPARE(QList<int>(file.segmentStarts.begin(), file.segmentStarts.end()), segmentStarts);
    const QString notice = gpxReadNoticeOf(QStringLiteral("ファイル「t.gpx」"), file);
    QCOMPARE(notice,
        told.isEmpty() ? QString()
                       : QStringLiteral("ファイル「t.gpx」を GPX として読みました。\n") + told);
    // For a reader who chose the track among the file's and sees its segments apart, the tracks
    // go untold.
    const bool ofTracks = told.startsWith(QStringLiteral("点のあるトラック"));
    // The notice for such a reader drops out entirely when it spoke of tracks, while a notice on
    // routes stays as it was.
    QCOMPARE(gpxReadNoticeOf(QStringLiteral("ファイル「t.gpx」"), file, false),
        ofTracks ? QString() : notice);

    // The length is that of the segments, without the jumps between them.
    double segments = 0.0;
    // One round more than there are starts, as the first segment has none listed. The end is
    // exclusive: with starts { 4 } and 5 points the parts are 1 to 3 and 4 to 5. Each is copied to
    // a record of its own from slot 1 on and measured alone.
    for (qsizetype s = 0; s <= segmentStarts.size(); ++s) {
        const int from = s == 0 ? 1 : segmentStarts[s - 1];
        const int to = s == segmentStarts.size() ? points + 1 : segmentStarts[s];
        auto part = std::make_unique<TrackRecord>();
        part->pointCount = to - from;
        for (int i = from; i < to; ++i) {
            part->pointX[i - from + 1] = held->pointX[i];
            part->pointY[i - from + 1] = held->pointY[i];
        }
        segments += summarizeTrack(*part).lengthMetres;
    }
    const double length = summarizeTrack(*held, file.segmentStarts).lengthMetres;
    // QCOMPARE allows doubles a small relative difference, which takes up the rounding from adding
    // in another order.
    QCOMPARE(length, segments);
    // Without the starts the jump counts as travelled: from latitude 10.002 to 11 it is about 110
    // km, so the joined length is greater by more than 100 km.
    if (!segmentStarts.isEmpty())
        QVERIFY(summarizeTrack(*held).lengthMetres > length + 100000);
}

void TestGpxFile::tracksToChooseFrom_data()
{
    QTest::addColumn<QByteArray>("gpx");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<qint64>>("points");
    QTest::addColumn<QList<int>>("segments");
    QTest::addColumn<QStringList>("firstTimes"); // ISO, UTC; empty where none

    // The empty track has no entry at all, while a track without a name has one with an empty
    // name. Both entries lack a first time.
    QTest::newRow("a named track, an empty one left out, an unnamed one")
        << MIXED << QStringList { "A", "" } << QList<qint64> { 5, 4 } << QList<int> { 2, 1 }
        << QStringList { "", "" };
    // The spaces around the first name go and the line break within it becomes a single space. Its
    // first point has no time, so the second point's counts. The other track has its only time in
    // its second segment, 18:30 at nine hours ahead, which is 09:30 UTC.
    const QByteArray timed = GPX_HEAD
        + "<trk><name>  朝の\n 散歩 </name><trkseg><trkpt lat=\"35\" lon=\"135\"/>"
          "<trkpt lat=\"35.1\" lon=\"135\"><time>2024-05-01T09:00:05Z</time></trkpt>"
          "<trkpt lat=\"35.2\" lon=\"135\"><time>2024-05-01T09:00:10Z</time></trkpt>"
          "</trkseg></trk>\n<trk><name>帰り</name>"
        + segmentGpx(36, 2)
        + "<trkseg><trkpt lat=\"37\" lon=\"135\"><time>2024-05-01T18:30:00+09:00</time>"
          "</trkpt></trkseg></trk></gpx>\n";
    QTest::newRow("names and first times")
        << timed << QStringList { u"朝の 散歩"_qs, u"帰り"_qs } << QList<qint64> { 3, 3 }
        << QList<int> { 1, 2 } << QStringList { "2024-05-01T09:00:05Z", "2024-05-01T09:30:00Z" };
    // Track A starts with a text that is no time, so its next point gives the first one. Track B
    // has nothing but month 13 and therefore no first time, though its point still counts.
    const QByteArray unreadable = GPX_HEAD
        + "<trk><name>A</name><trkseg>"
          "<trkpt lat=\"35\" lon=\"135\"><time>yesterday</time></trkpt>"
          "<trkpt lat=\"35.1\" lon=\"135\"><time>2024-05-01T09:00:10Z</time></trkpt>"
          "</trkseg></trk>\n<trk><name>B</name><trkseg>"
          "<trkpt lat=\"36\" lon=\"135\"><time>2024-13-01T00:00:00Z</time></trkpt>"
          "</trkseg></trk></gpx>\n";
    QTest::newRow("a time that does not read is no first time")
        << unreadable << QStringList { "A", "B" } << QList<qint64> { 2, 1 } << QList<int> { 1, 1 }
        << QStringList { "2024-05-01T09:00:10Z", "" };
}

// What the file tells of each of its tracks, to choose one by: the same whichever is read.
void TestGpxFile::tracksToChooseFrom()
{
    QFETCH(QByteArray, gpx);
    QFETCH(QStringList, names);
    QFETCH(QList<qint64>, points);
    QFETCH(QList<int>, segments);
    QFETCH(QStringList, firstTimes);
    // Reading each track in turn shows that the facts do not depend on the choice.
    for (int wanted = 1; wanted <= names.size(); ++wanted) {
        auto track = std::make_unique<TrackRecord>();
        QString reason;
        GpxFileDescription file;
        QVERIFY2(readGpxBytes(gpx, *track, &reason, &file, wanted), qPrintable(reason));
        // Checked before the loop, which indexes the facts by the expected names.
        QCOMPARE(file.trackFacts.size(), std::size_t(names.size()));
        for (int i = 0; i < names.size(); ++i) {
            const GpxFileDescription::TrackFacts &facts = file.trackFacts[std::size_t(i)];
            QCOMPARE(facts.name, names[i]);
            QCOMPARE(facts.points, points[i]);
            QCOMPARE(file.trackSegments[std::size_t(i)], segments[i]);
            // Brought to UTC first, since the time read may still carry the offset it was written
            // with.
            QCOMPARE(facts.firstTime.isValid() ? facts.firstTime.toUTC().toString(Qt::ISODate)
                                               : QString(),
                firstTimes[i]);
        }
    }
}

void TestGpxFile::whatIsDropped_data()
{
    QTest::addColumn<QByteArray>("gpx");
    QTest::addColumn<QString>("toTrackFile");
    QTest::addColumn<QString>("toGpx");

    const QString head = QStringLiteral("GPX の次のものは変換先に残りません：");
    const auto walk = sampleTrack(QStringLiteral("walk-degrees.trk"));
    // The program's own file loses nothing either way; what the writer adds, such as its texts and
    // extensions, must not be listed as dropped.
    QTest::newRow("a track this program wrote") << gpxOf(*walk) << QString() << QString();
    // Expects the other elements in the order they first appear, each once: sym stands in both
    // points but is named a single time. The text inside the link is not listed apart from it. The
    // two times are 5 seconds apart, so the interval is what remains of them.
    const QString rest = QStringLiteral("名前、時刻（サンプリング間隔 5 秒だけが残ります）、拡張"
                                        "（extensions）、ほかの要素（sym、hdop、link）。");
    QTest::newRow("names, times, extensions, other elements") << GPX_HEAD
            + "<trk><name>朝</name><trkseg>"
              "<trkpt lat=\"35\" lon=\"135\"><time>2024-05-01T00:00:00Z</time><sym>Flag</sym>"
              "<extensions><x:hr xmlns:x=\"urn:x\">120</x:hr></extensions></trkpt>"
              "<trkpt lat=\"35.001\" lon=\"135\"><time>2024-05-01T00:00:05Z</time>"
              "<hdop>1.5</hdop><sym>Flag</sym></trkpt></trkseg>"
              "<link href=\"http://example.com/\"><text>x</text></link></trk></gpx>"
                                                              << head + rest << head + rest;
    // GPX 1.0 has no extensions element and lets foreign elements stand directly in a point. They
    // are reported under the same word, and not by name among the other elements.
    QTest::newRow("a GPX 1.0 extension, a foreign element in the point")
        << QByteArray("<gpx xmlns=\"http://www.topografix.com/GPX/1/0\"><rte><rtept lat=\"1\" "
                      "lon=\"2\"><x:speed xmlns:x=\"urn:x\">3</x:speed></rtept></rte></gpx>")
        << head + QStringLiteral("拡張（extensions）。")
        << head + QStringLiteral("拡張（extensions）。");
    // The longitude has 8 significant digits. Single precision holds enough to write 139.76712
    // again, so GPX loses nothing, while the track file's 7 digits do.
    QTest::newRow("digits beyond a track file's 7")
        << trackGpx({ QStringLiteral("35.6812 139.76712 12.5") })
        << head
            + QStringLiteral("座標と標高の細かい桁（航跡ファイルの有効数字 7 桁に丸めました）。")
        << QString();
    // Near 12 single-precision numbers are about a millionth apart, so 12.0000001 becomes 12 on
    // reading. Both targets lose it, and each notice gives its own reason.
    QTest::newRow("digits beyond single precision")
        << trackGpx({ QStringLiteral("35.6812 139.7671 12.0000001") })
        << head
            + QStringLiteral("座標と標高の細かい桁（航跡ファイルの有効数字 7 桁に丸めました）。")
        << head + QStringLiteral("座標と標高の細かい桁（単精度の有効数字 7 桁ほどに丸めました）。");
    // Counts what is left when the first track is read. The empty track is not among the others,
    // and two segments make one break.
    const QString left = QStringLiteral("名前、ほかのトラック 1 本、セグメントの区切り 1 か所、"
                                        "ルート 1 本、ウェイポイント 3 個。");
    QTest::newRow("other tracks, segments, routes, waypoints")
        << MIXED << head + left << head + left;
    // With one of three times missing there is no interval, so the notice cannot say that it
    // remains and names the times alone.
    QStringList some = stepsFrom(0, { 5, 5 });
    some[0].clear();
    QTest::newRow("times that give no interval")
        << timedTrackGpx({ some }) << head + QStringLiteral("時刻。")
        << head + QStringLiteral("時刻。");
}

void TestGpxFile::whatIsDropped()
{
    QFETCH(QByteArray, gpx);
    QFETCH(QString, toTrackFile);
    QFETCH(QString, toGpx);
    auto held = std::make_unique<TrackRecord>(filledTrack());
    QString reason;
    GpxFileDescription file;
    QVERIFY2(readGpxBytes(gpx, *held, &reason, &file), qPrintable(reason));
    // One description serves both targets, since the target matters to the notice and not to the
    // reading.
    QCOMPARE(gpxDroppedNotice(file, TrackFormat::TrackFile), toTrackFile);
    QCOMPARE(gpxDroppedNotice(file, TrackFormat::Gpx), toGpx);
}

void TestGpxFile::badFiles_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");
    const QByteArray head = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
                            "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    // Contents of the other format. The test asks for GPX outright, so they reach the XML reader
    // and are refused there.
    QTest::newRow("track file") << QByteArray(" 2             1             0             0 \r\n")
                                << 1 << QStringLiteral("XML");
    QTest::newRow("empty") << QByteArray() << 1 << QStringLiteral("GPX ファイルではありません");
    QTest::newRow("other document")
        << QByteArray("<?xml version=\"1.0\"?>\n\n<kml/>") << 3
        << QStringLiteral("GPX ファイルではありません（最初の要素が「kml」です）。読める形式は "
                          "GPX（1.1 と 1.0）と航跡ファイルです。");
    // The element has the right name but not the right namespace, so the name alone does not make
    // a document GPX.
    QTest::newRow("other namespace")
        << QByteArray("<gpx xmlns=\"http://example.com/gpx\"/>") << 1
        << QStringLiteral("GPX の名前空間が「http://example.com/gpx」です。読めるのは"
                          "「http://www.topografix.com/GPX/1/1」（GPX 1.1）と"
                          "「http://www.topografix.com/GPX/1/0」（GPX 1.0）です。");
    QTest::newRow("a later GPX's namespace")
        << QByteArray("<gpx xmlns=\"http://www.topografix.com/GPX/1/2\"/>") << 1
        << QStringLiteral("名前空間が「http://www.topografix.com/GPX/1/2」です");
    QTest::newRow("tags crossed") << head + "<trk><trkseg>\n</trk></trkseg></gpx>" << 4
                                  << QStringLiteral("XML として正しくありません");
    // An end within an open element has a message of its own, apart from that for malformed XML,
    // because it points to an incomplete copy.
    QTest::newRow("cut short") << head + "<trk><trkseg><trkpt lat=\"1\" lon=\"2\">\n<ele>3" << 4
                               << QStringLiteral("途中でファイルが終わっています");
    QTest::newRow("no lat") << head + "<wpt lon=\"2\"/></gpx>" << 3
                            << QStringLiteral("緯度（lat）がありません");
    QTest::newRow("no lon") << head + "<trk><trkseg>\n\n<trkpt lat=\"2\"/></trkseg></trk></gpx>"
                            << 5 << QStringLiteral("経度（lon）がありません");
    // Just past the pole; degreeTrackReadsBackBitForBit() shows that 90 itself is accepted.
    QTest::newRow("lat out of range")
        << head + "<rte><rtept lat=\"90.0001\" lon=\"2\"/></rte></gpx>" << 3
        << QStringLiteral("緯度「90.0001」が-90から90までの範囲を超えています");
    QTest::newRow("lon out of range")
        << head + "<wpt lat=\"0\" lon=\"-180.5\"/></gpx>" << 3
        << QStringLiteral("経度「-180.5」が-180から180までの範囲を超えています");
    QTest::newRow("lon not a number") << head + "<wpt lat=\"0\" lon=\"east\"/></gpx>" << 3
                                      << QStringLiteral("経度「east」は数値ではありません");
    // The references stand for U+202E, which reverses the direction of the text after it, and for
    // a line break. In the message they appear as their UTF-8 bytes, \xE2\x80\xAE and \x0A, so a
    // value from the file cannot rearrange the words around it.
    QTest::newRow("lon steering the text")
        << head + "<wpt lat=\"0\" lon=\"1&#x202E;2&#10;3\"/></gpx>" << 3
        << QStringLiteral("経度「1\\xE2\\x80\\xAE2\\x0A3」は数値ではありません");
    // Of the 27 characters the message shows 21 and an ellipsis, so neither the length nor the
    // direction mark behind them gets into the text.
    QTest::newRow("lat long and steering")
        << head + "<wpt lat=\"123456789012345678901&#x2066;12345\" lon=\"0\"/></gpx>" << 3
        << QStringLiteral("緯度「123456789012345678901…」は数値ではありません");
    // Too large for single precision as well, but the message is about the range of latitudes, so
    // the range is judged on the number as read.
    QTest::newRow("lat far out of range")
        << head + "<wpt lat=\"1e40\" lon=\"1\"/></gpx>" << 3
        << QStringLiteral("緯度「1e40」が-90から90までの範囲を超えています");
    // A text that number parsers commonly accept. It has to be refused by itself, since
    // comparisons with a NaN are false and a plain range check could let it through.
    QTest::newRow("lat not finite") << head + "<wpt lat=\"nan\" lon=\"1\"/></gpx>" << 3
                                    << QStringLiteral("緯度「nan」は数値ではありません");
    QTest::newRow("ele not a number") << head
            + "<trk><trkseg><trkpt lat=\"1\" "
              "lon=\"2\">\n<ele>high</ele></trkpt></trkseg></trk></gpx>"
                                      << 4 << QStringLiteral("標高「high」は数値ではありません");
    // The largest single-precision number is about 3.4e38. An altitude has no geographic limits to
    // exceed, so this is the only range it is held to.
    QTest::newRow("ele too large")
        << head + "<wpt lat=\"1\" lon=\"2\"><ele>1e39</ele></wpt></gpx>" << 3
        << QStringLiteral("標高「1e39」は単精度の数値の範囲を超えています");
    // The track could be read, yet the waypoint after it refuses the whole file. The points are
    // checked to the end of the document, also those that would not be chosen.
    QTest::newRow("bad point after the track")
        << head + "<trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk>\n<wpt lat=\"1\"/></gpx>"
        << 4 << QStringLiteral("経度（lon）がありません");
    QTest::newRow("text after the root")
        << head + "</gpx>\n<gpx/>" << 4 << QStringLiteral("XML として正しくありません");
}

void TestGpxFile::badFiles()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, line);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = writeFileIn(dir.path(), QStringLiteral("bad.gpx"), contents);
    auto held = std::make_unique<TrackRecord>(filledTrack());
    const auto before = std::make_unique<TrackRecord>(filledTrack());
    QString error;
    OpenedTrack opened;
    // Set beforehand to show that a refusal clears the notice, so that a caller reusing the object
    // does not show the words of an earlier file.
    opened.notice = QStringLiteral("stale");
    // The format is given, as the choice by contents would take the row with a track file for what
    // it is and read it.
    QVERIFY(!readTrackFile(path, *held, &error, &opened, 1, TrackFormat::Gpx));
    QVERIFY2(error.contains(QStringLiteral("ファイル「%1」").arg(QDir::toNativeSeparators(path))),
        qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("%1行目").arg(line)), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(opened.notice.isEmpty());
    // The record is changed only when the whole file has been read; a caller can go on with the
    // track it had.
    QVERIFY2(
        trackDifference(*held, *before).isEmpty(), qPrintable(trackDifference(*held, *before)));
}

void TestGpxFile::xmlReasonsInOurWords_data()
{
    QTest::addColumn<bool>("qtTranslated");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("reason");
    const QByteArray head = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
                            "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    const struct
    {
        const char *name;
        QByteArray contents;
        QString reason;
    } cases[] = {
        { "tags crossed", head + "<trk><trkseg>\n</trk></trkseg></gpx>",
            u"4行目、6文字目：XML として正しくありません（開始タグと終了タグが対応していません）。"_qs },
        { "attribute twice", head + "<wpt lat=\"1\" lat=\"2\"/></gpx>",
            u"3行目、22文字目：XML として正しくありません（属性「lat」が二度書かれています）。"_qs },
        { "undeclared entity, named with a steering character",
            head
                + "<wpt lat=\"1\" lon=\"2\">&a\xE2\x80\xAE"
                  "b;</wpt></gpx>",
            u"3行目、26文字目：XML "
            u"として正しくありません（実体「a\\xE2\\x80\\xAEb」が宣言されていま"
            "せん）。"_qs },
        { "value without quotes", head + "<wpt lat=1 lon=\"2\"/></gpx>",
            u"3行目、10文字目：XML として正しくありません（ここに「[0-9]」は書けません）。"_qs },
        { "text after the root", head + "</gpx>\nx",
            u"4行目、1文字目：XML として正しくありません（文書の終わりのあとに続きがあります）。"_qs },
        { "encoding unknown", "<?xml version=\"1.0\" encoding=\"x-none\"?>\n<gpx/>",
            u"1行目、39文字目：XML として正しくありません（文字コード「x-none」は読めません）。"_qs },
        { "cut short", head + "<wpt lat=\"1\" lon=\"2\">",
            u"3行目、21文字目：XML の途中でファイルが終わっています。"_qs },
    };
    // Each case is run with both settings and the same expected reason, which is the point of the
    // test.
    for (bool translated : { false, true }) {
        for (const auto &c : cases) {
            QTest::addRow("%s, Qt's texts %s", c.name, translated ? "in Japanese" : "as built")
                << translated << c.contents << c.reason;
        }
    }
}

// The reader's reason is said in the program's words whether or not Qt's own translation is
// installed, with the line and column where the reader stopped.
void TestGpxFile::xmlReasonsInOurWords()
{
    QFETCH(bool, qtTranslated);
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);
    // Local to the row on purpose: a QTranslator takes itself out of the application when it is
    // destroyed, so the rows that expect Qt's texts as built are not affected by the others.
    QTranslator qt;
    if (qtTranslated) {
        if (!qt.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"),
                QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QSKIP("Qt's Japanese translation (qt6-translations-l10n) is not installed");
        QVERIFY(QCoreApplication::installTranslator(&qt));
        // Qt's own words for a crossed tag, to be sure the reader speaks Japanese now.
        QVERIFY(!QCoreApplication::translate("QXmlStream", "Opening and ending tag mismatch.")
                     .startsWith(QLatin1String("Opening")));
    }
    // The buffer works directly on contents and keeps no copy, so contents has to stay alive and
    // unchanged during the read.
    QBuffer buffer(&contents);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    auto track = std::make_unique<TrackRecord>();
    QString why;
    // No description is asked for here, which the reader allows.
    QVERIFY(!readGpx(buffer, *track, &why, nullptr));
    QCOMPARE(why, reason);
}

void TestGpxFile::refusesTracksGpxCannotHold_data()
{
    QTest::addColumn<int>("coordMode");
    QTest::addColumn<int>("pointCount");
    QTest::addColumn<Fix>("point");
    QTest::addColumn<Fix>("origin");
    QTest::addColumn<QString>("reason");
    // A position that GPX can hold, for the columns that a row is not about.
    const Fix fine { 139.7f, 35.6f, 10.0f };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One above the limit. The arrays end at MAX_POINT_INDEX, so the count has to be refused
    // before the points are gone through.
    QTest::newRow("too many points")
        << 0 << MAX_POINT_INDEX + 1 << fine << fine << QStringLiteral("上限の3000を超えています");
    QTest::newRow("latitude beyond a pole")
        << 0 << 1 << Fix { 10.0f, 90.5f, 0.0f } << fine << QStringLiteral("点1の位置");
    QTest::newRow("longitude beyond the antimeridian")
        << 0 << 1 << Fix { -181.0f, 0.0f, 0.0f } << fine << QStringLiteral("点1の位置");
    QTest::newRow("altitude not a number")
        << 0 << 1 << Fix { 1.0f, 1.0f, nan } << fine << QStringLiteral("点1の位置");
    // In mode 1 the point is in metres and the origin is what must lie on the globe, so the reason
    // names the origin.
    QTest::newRow("origin out of range")
        << 1 << 1 << fine << Fix { 200.0f, 35.0f, 0.0f } << QStringLiteral("原点の位置");
    // The origin is in order this time. The message gives the point by its metres, as degrees
    // cannot be worked out from a NaN.
    QTest::newRow("metres not a number")
        << 1 << 1 << Fix { nan, 1.0f, 1.0f } << fine << QStringLiteral("点1（東 nan m");
}

void TestGpxFile::refusesTracksGpxCannotHold()
{
    QFETCH(int, coordMode);
    QFETCH(int, pointCount);
    QFETCH(Fix, point);
    QFETCH(Fix, origin);
    QFETCH(QString, reason);
    auto track = std::make_unique<TrackRecord>();
    track->coordMode = qint16(coordMode);
    track->pointCount = pointCount;
    track->originFix = origin;
    track->endFix = origin;
    // Only the first point is set; where the count is larger the rest are zeros, which are valid
    // degrees and do not give a reason of their own.
    track->pointX[1] = point.x;
    track->pointY[1] = point.y;
    track->pointZ[1] = point.z;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.gpx"));
    // An older file of the same name, which has to survive the refusal byte for byte: the track is
    // checked before the file is touched.
    QVERIFY(writeFile(path, "old"));
    QString error, warning;
    QVERIFY(!writeTrackFile(path, *track, &error, &warning, TrackFormat::Gpx));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)) && error.contains(reason),
        qPrintable(error));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old"));
}

void TestGpxFile::formatByNameAndContent()
{
    const auto track = sampleTrack(QStringLiteral("walk-degrees.trk"));
    QByteArray trackBytes;
    QString error, warning;
    OpenedTrack opened;
    // The reference for the files written below, made without going through a file name.
    QVERIFY(trackFileBytes(*track, &trackBytes, &error));
    QTemporaryDir dir;
    // Any case of ".gpx" writes GPX; every other name the track file, byte for byte.
    for (const char *name : { "a.gpx", "b.GPX", "c.Gpx" }) {
        const QString path = dir.filePath(QLatin1String(name));
        QVERIFY2(writeTrackFile(path, *track, &error, &warning), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), gpxOf(*track));
    }
    // The ending decides, not the mere presence of "gpx": one name has it in the middle and one
    // has it without the dot.
    for (const char *name : { "walk", "walk.trk", "walk.gpx.txt", "walkgpx" }) {
        const QString path = dir.filePath(QLatin1String(name));
        QVERIFY2(writeTrackFile(path, *track, &error, &warning), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), trackBytes);
    }

    // A read goes by what the file holds, whatever its name: a track file under a .gpx name reads
    // as a track file, a GPX under any other name as GPX, and a KML file is refused as the XML
    // it is, with its root and the formats read.
    auto held = std::make_unique<TrackRecord>(filledTrack());
    const auto before = std::make_unique<TrackRecord>(filledTrack());
    const QByteArray gpx = gpxOf(*track);
    // Two of these names were given to track files or GPX files above and are now written over
    // with GPX, so that name and contents disagree in some and agree in others.
    for (const char *name : { "b.GPX", "gpx.txt", "walk.trk", "walk" }) {
        const QString path = writeFileIn(dir.path(), QLatin1String(name), gpx);
        *held = *before;
        QVERIFY2(readTrackFile(path, *held, &error, &opened), qPrintable(error));
        QCOMPARE(opened.format, TrackFormat::Gpx);
        // The program's own GPX gives back the record it was written from.
        QCOMPARE(trackDifference(*held, *track), QString());
        QCOMPARE(opened.notice, QString());
    }
    // The reverse case: the ending of GPX over the contents of a track file.
    const QString asTrackFile = writeFileIn(dir.path(), QStringLiteral("saved-as.gpx"), trackBytes);
    *held = *before;
    QVERIFY2(readTrackFile(asTrackFile, *held, &error, &opened), qPrintable(error));
    QCOMPARE(opened.format, TrackFormat::TrackFile);
    QByteArray reread;
    // Writing the record again and comparing the bytes shows that nothing in the file was lost by
    // the read.
    QVERIFY(trackFileBytes(*held, &reread, &error));
    QCOMPARE(reread, trackBytes);
    const QString kml = writeFileIn(dir.path(), QStringLiteral("walk.kml"),
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
        "<Document/></kml>\n");
    *held = *before;
    QVERIFY(!readTrackFile(kml, *held, &error, &opened));
    QVERIFY2(error.contains(QStringLiteral("walk.kml」")) && error.contains(QStringLiteral("3行目"))
            && error.contains(QStringLiteral("最初の要素が「kml」です"))
            && error.contains(QStringLiteral("読める形式は GPX（1.1 と 1.0）と航跡ファイルです")),
        qPrintable(error));
    QVERIFY(trackDifference(*held, *before).isEmpty());
    // The mark and the white space before the first bracket are skipped. Contents that do not
    // begin as XML, nothing at all included, count as a track file.
    QCOMPARE(formatForContents("\xEF\xBB\xBF\t<gpx"), TrackFormat::Gpx);
    QCOMPARE(formatForContents(trackBytes), TrackFormat::TrackFile);
    QCOMPARE(formatForContents(QByteArray()), TrackFormat::TrackFile);

    QVERIFY(beginsAsXml("\xEF\xBB\xBF \r\n<?xml"));
    // The sizes are given because the arrays hold zero bytes, at which a plain literal would end.
    // This one is little-endian UTF-16 with its mark; the next is big-endian and has none.
    QVERIFY(beginsAsXml(QByteArray("\xFF\xFE \0<\0?\0", 8)));
    QVERIFY(beginsAsXml(QByteArray("\0<\0g\0p\0x", 8)));
    QVERIFY(!beginsAsXml(" 400           2"));
    // A byte order mark alone is not enough: what follows it here is a space and a digit, not a
    // bracket.
    QVERIFY(!beginsAsXml(QByteArray("\xFF\xFE 4\0", 4)));
    QVERIFY(!beginsAsXml(""));

    // A GPX in UTF-16 opens as GPX.
    const QString utf16 = dir.filePath(QStringLiteral("utf16.gpx"));
    // The declaration inside the document is changed along with the bytes, as an XML reader could
    // refuse a text whose declared encoding contradicts the real one.
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QVERIFY(writeFile(utf16,
        toUtf16(QString::fromUtf8(gpxOf(*track))
                    .replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16")))));
    *held = *before;
    QVERIFY2(readTrackFile(utf16, *held, &error, &opened), qPrintable(error));
    QCOMPARE(opened.format, TrackFormat::Gpx);
    QCOMPARE(held->pointCount, track->pointCount);
    // One point out of the middle is enough to show that the text was decoded properly; the exact
    // round trip is tested above.
    QCOMPARE(held->pointY[7], track->pointY[7]);
}

void TestGpxFile::openRefusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("name"); // in a fresh directory holding "fifo.gpx" and "sub.gpx/"
    // Follows the quoted path directly in the message, so each text begins with the particle that
    // joins it to the name.
    QTest::addColumn<QString>("fragment");
#ifdef Q_OS_UNIX
    // Named pipes are made through the Unix helper, so this row exists where that is included.
    QTest::newRow("pipe") << QStringLiteral("fifo.gpx")
                          << QStringLiteral("は通常のファイルではない");
#endif
    QTest::newRow("missing") << QStringLiteral("none.gpx") << QStringLiteral("がありません");
    QTest::newRow("folder") << QStringLiteral("sub.gpx") << QStringLiteral("はフォルダです");
}

void TestGpxFile::openRefusesWhatIsNoFile()
{
    QFETCH(QString, name);
    QFETCH(QString, fragment);
    QTemporaryDir dir;
    // The folder and the pipe are made for each row, also where the row is about another name, so
    // that the directory is the same for all of them.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.gpx")));
    const QString path = dir.filePath(name);
    auto held = std::make_unique<TrackRecord>(filledTrack());
    const auto before = std::make_unique<TrackRecord>(filledTrack());
    QString error;
#ifdef Q_OS_UNIX
    QCOMPARE(makeNamedPipe(dir.filePath(QStringLiteral("fifo.gpx"))), QString());
    // Opening a pipe nobody writes to would wait for ever: the alarm ends such a wait as a failure.
    const bool opened = runWithAlarm(10, [&] { return readTrackFile(path, *held, &error); });
#else
    // Without pipes nothing here can block, so no alarm is needed.
    const bool opened = readTrackFile(path, *held, &error);
#endif
    QVERIFY(!opened);
    QVERIFY2(
        error.contains(QStringLiteral("「%1」%2").arg(QDir::toNativeSeparators(path), fragment)),
        qPrintable(error));
    // Refusing to open must leave the track held so far as it was, just as refusing the contents
    // does.
    QVERIFY(trackDifference(*held, *before).isEmpty());
}

// Makes a core application without a GUI, which the translator and the processes need, so the
// tests run without a display. The moc file is included after it because the class with Q_OBJECT
// is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestGpxFile)
#include "tst_gpxfile.moc"
