// GPX files of other tools through the companion: files made in the test by gpsbabel, GDAL and
// gpxpy from points and times the test chose, read by info and convert, and checked against the
// times written and against what each tool itself reports of the same file.

#include "filecontents.h"
#include "geodesy.h"
#include "infofigures.h"
#include "peertools.h"
#include "programrun.h"
#include "strace.h"
#include "trackformat.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

const QString SAMPLES = QStringLiteral(QELVO_SOURCE_DIR "/examples/");

using Run = ProgramRun;

// ---- what the test writes

struct Point
{
    double latitude;
    double longitude;
    double elevation;
    std::optional<double> time; // seconds since 1970
};

using Segment = QList<Point>;

// The points and times the test hands a tool, and the intervals their times give.
struct Shape
{
    // What the points become in the GPX file: points of tracks, of one route, or waypoints on
    // their own.
    enum Kind { Tracks, Route, Waypoints };
    Kind kind = Tracks;
    QList<QList<Segment>> tracks; // a route or the waypoints: one track of one segment
    bool extensions = false; // each track point with a heart rate
    // One entry for each track, and a single 0 for a route or waypoints, which have no times.
    // peerFiles reads entry t - 1 for --track t.
    QList<int> intervals; // of each track, from the times written
    // Whether info must warn that the times are not evenly spaced.
    bool irregular = false;
};

// Midnight in UTC, so the times written do not shift with the time zone of the machine.
const qint64 START = QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();

// Points that follow each other by the given steps (seconds, or none for points without times),
// from *time on, each a little north-east of the one before; *time ends an hour past the last.
Segment segment(int count, const QList<double> &steps, double latitude, double *time)
{
    Segment points;
    for (int k = 0; k < count; ++k) {
        std::optional<double> at;
        if (!steps.isEmpty()) {
            at = *time;
            *time += steps[k % steps.size()];
        }
        points.append({ latitude + k * 0.0003, 135.0 + k * 0.0004, 10.0 + k * 0.5, at });
    }
    *time += 3600;
    return points;
}

Shape shapeNamed(const QString &name)
{
    Shape s;
    double t = START;
    if (name == QLatin1String("fixed interval")) {
        s.tracks = { { segment(12, { 5 }, 35.0, &t) } };
        s.intervals = { 5 };
    } else if (name == QLatin1String("irregular interval")) {
        // Steps 3 4 5 5 5 6 7 30: the median 5, three of them more than a second from it.
        s.tracks = { { segment(9, { 3, 5, 5, 4, 6, 30, 5, 7 }, 35.0, &t) } };
        s.intervals = { 5 };
        s.irregular = true;
    } else if (name == QLatin1String("two tracks")) {
        s.tracks = { { segment(40, { 2 }, 35.0, &t) }, { segment(30, { 10 }, 35.1, &t) } };
        s.intervals = { 2, 10 };
    } else if (name == QLatin1String("three segments")) {
        // Segments some 5 km apart: a length with the jumps would be far longer.
        s.tracks = { { segment(6, { 1 }, 35.0, &t), segment(6, { 1 }, 35.05, &t),
            segment(6, { 1 }, 35.1, &t) } };
        s.intervals = { 1 };
    } else if (name == QLatin1String("routes only")) {
        s.kind = Shape::Route;
        s.tracks = { { segment(7, {}, 35.0, &t) } };
        s.intervals = { 0 };
    } else if (name == QLatin1String("waypoints only")) {
        s.kind = Shape::Waypoints;
        s.tracks = { { segment(5, {}, 35.0, &t) } };
        s.intervals = { 0 };
    } else if (name == QLatin1String("extensions")) {
        s.tracks = { { segment(8, { 3 }, 35.0, &t) } };
        s.extensions = true;
        s.intervals = { 3 };
    } else if (name == QLatin1String("with a pause")) {
        // 100 points a second apart but for a pause of 331 s: 99 steps, 429 s.
        QList<double> steps(99, 1.0);
        steps[49] = 331;
        s.tracks = { { segment(100, steps, 35.0, &t) } };
        s.intervals = { 1 };
    } else if (name == QLatin1String("5 Hz")) {
        s.tracks = { { segment(100, { 0.2 }, 35.0, &t) } };
        s.intervals = { 0 };
    } else if (name == QLatin1String("no times")) {
        s.tracks = { { segment(10, {}, 35.0, &t) } };
        s.intervals = { 0 };
    } else if (name == QLatin1String("times on some points")) {
        Segment points = segment(10, { 2 }, 35.0, &t);
        points[4].time.reset();
        s.tracks = { { points } };
        s.intervals = { 0 };
    }
    return s;
}

QString isoTime(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qRound64(seconds * 1000), Qt::UTC)
        .toString(Qt::ISODateWithMs);
}

// Whether every point of the shape's first track has a time.
bool everyPointTimed(const Shape &s)
{
    for (const Segment &points : s.tracks.value(0)) {
        for (const Point &p : points) {
            if (!p.time)
                return false;
        }
    }
    return true;
}

// ---- what each tool makes and reports

// What a tool reports of a GPX file.
struct Report
{
    // The common form of the three tools' answers, which lets peerFiles check them all with the
    // same code.
    QList<int> trackPoints; // of each track
    int segments = 0; // of all tracks
    QList<int> routePoints;
    int waypoints = 0;
};

// gpsbabel: a unicsv file turned into tracks (split where the times pause, and into segments),
// a route or waypoints; its report is its garmin_txt listing of tracks and routes and its
// unicsv of the waypoints.
bool gpsbabelMakes(const Shape &s, const QString &gpx, const QTemporaryDir &dir, QString *why)
{
    QByteArray csv = "lat,lon,alt";
    const bool timed = s.kind == Shape::Tracks;
    // gpsbabel packs a track only of points that all have times.
    const bool packed = timed && everyPointTimed(s);
    if (timed)
        csv += ",utc_d,utc_t";
    if (s.extensions)
        csv += ",heart";
    csv += '\n';
    int beat = 100;
    for (const QList<Segment> &track : s.tracks) {
        for (const Segment &points : track) {
            for (const Point &p : points) {
                csv += QStringLiteral("%1,%2,%3")
                           .arg(p.latitude, 0, 'f', 6)
                           .arg(p.longitude, 0, 'f', 6)
                           .arg(p.elevation)
                           .toUtf8();
                if (timed && p.time) {
                    const QDateTime at
                        = QDateTime::fromMSecsSinceEpoch(qRound64(*p.time * 1000), Qt::UTC);
                    csv += ',' + at.toString(QStringLiteral("yyyy/MM/dd,HH:mm:ss.zzz")).toUtf8();
                } else if (timed) {
                    csv += ",,";
                }
                if (s.extensions)
                    csv += ',' + QByteArray::number(beat++);
                csv += '\n';
            }
        }
    }
    const QString input = dir.filePath(QStringLiteral("points.csv"));
    writeFile(input, csv);
    QStringList arguments { "-i", "unicsv", "-f", input };
    if (s.kind == Shape::Tracks) {
        arguments << "-x"
                  << "transform,trk=wpt,del";
        if (packed)
            arguments << "-x"
                      << "track,pack,split=10m";
        if (s.tracks.size() == 1 && s.tracks[0].size() > 1)
            arguments << "-x"
                      << "track,trk2seg";
    } else if (s.kind == Shape::Route) {
        arguments << "-x"
                  << "transform,rte=wpt,del";
    }
    arguments << "-o" << (s.extensions ? "gpx,garminextensions" : "gpx") << "-F" << gpx;
    const Run r = runProgram(QStringLiteral("gpsbabel"), arguments);
    *why = r.err;
    return r.status == 0;
}

// Counts by reading gpsbabel's listings line by line, in one run each for track points, segments,
// route points and waypoints.
Report gpsbabelReports(const QString &gpx)
{
    // kind picks tracks (-t) or routes (-r), and the file name "-" sends the listing to standard
    // output.
    auto listing = [&](const char *kind, bool segments) {
        QStringList arguments { kind, "-i", "gpx", "-f", gpx };
        if (segments)
            arguments << "-x"
                      << "track,seg2trk";
        arguments << "-o"
                  << "garmin_txt"
                  << "-F"
                  << "-";
        return QString::fromUtf8(runProgram(QStringLiteral("gpsbabel"), arguments).out)
            .split(QLatin1Char('\n'));
    };
    Report r;
    // A Track line opens a new count and the Trackpoint lines after it add to it, so last() relies
    // on the Track line coming first. The tab in the pattern keeps "Track" from matching
    // "Trackpoint".
    for (const QString &line : listing("-t", false)) {
        if (line.startsWith(QLatin1String("Track\t")))
            r.trackPoints.append(0);
        else if (line.startsWith(QLatin1String("Trackpoint\t")))
            ++r.trackPoints.last();
    }
    // seg2trk makes each segment a track of its own, so the Track lines now count the segments.
    for (const QString &line : listing("-t", true))
        r.segments += line.startsWith(QLatin1String("Track\t")) ? 1 : 0;
    for (const QString &line : listing("-r", false)) {
        if (line.startsWith(QLatin1String("Route\t")))
            r.routePoints.append(0);
        else if (line.startsWith(QLatin1String("Route Waypoint\t")))
            ++r.routePoints.last();
    }
    // garmin_txt lists a route's points among the waypoints; unicsv lists only the waypoints.
    const QStringList waypoints
        = QString::fromUtf8(runProgram(QStringLiteral("gpsbabel"),
                                { "-w", "-i", "gpx", "-f", gpx, "-o", "unicsv", "-F", "-" })
                                .out)
              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line is the header: 6 lines mean 5 waypoints. Without any output the count is 0, not -1.
    r.waypoints = int(std::max<qsizetype>(waypoints.size() - 1, 0));
    return r;
}

// GDAL: a CSV layer of track points, route points or waypoints written by ogr2ogr's GPX driver
// (extensions as its own fields); its report is what ogrinfo counts in the file's layers.
bool gdalMakes(const Shape &s, const QString &gpx, const QTemporaryDir &dir, QString *why)
{
    // The GPX driver goes by the layer's name to decide which kind of element it writes, so -nln
    // below must pass exactly one of these.
    const char *layer = s.kind == Shape::Tracks ? "track_points"
        : s.kind == Shape::Route                ? "route_points"
                                                : "waypoints";
    QByteArray csv = "lon,lat,ele";
    // The two numbers tell the driver which track and which segment a point belongs to; a change
    // in them starts a new one.
    if (s.kind == Shape::Tracks)
        csv += ",time,track_fid,track_seg_id";
    if (s.kind == Shape::Route)
        csv += ",route_fid";
    if (s.extensions)
        csv += ",hr";
    csv += '\n';
    int beat = 100;
    for (qsizetype t = 0; t < s.tracks.size(); ++t) {
        for (qsizetype g = 0; g < s.tracks[t].size(); ++g) {
            for (const Point &p : s.tracks[t][g]) {
                csv += QStringLiteral("%1,%2,%3")
                           .arg(p.longitude, 0, 'f', 6)
                           .arg(p.latitude, 0, 'f', 6)
                           .arg(p.elevation)
                           .toUtf8();
                if (s.kind == Shape::Tracks)
                    csv += QStringLiteral(",%1,%2,%3").arg(isoTime(*p.time)).arg(t).arg(g).toUtf8();
                // The shapes have a single route, so its number is the same for all points.
                if (s.kind == Shape::Route)
                    csv += ",0";
                if (s.extensions)
                    csv += ',' + QByteArray::number(beat++);
                csv += '\n';
            }
        }
    }
    const QString input = dir.filePath(QStringLiteral("points.csv"));
    writeFile(input, csv);
    // The open options make points from the lon and lat columns, keep those columns from being
    // passed on as fields too, and have the types of the others, such as time, detected rather
    // than taken as text.
    QStringList arguments { "-f", "GPX", gpx, input, "-nln", layer, "-oo", "X_POSSIBLE_NAMES=lon",
        "-oo", "Y_POSSIBLE_NAMES=lat", "-oo", "KEEP_GEOM_COLUMNS=NO", "-oo",
        "AUTODETECT_TYPE=YES" };
    // hr is not a field of GPX itself, so the driver takes it only with this option and writes it
    // among the extensions.
    if (s.extensions)
        arguments << "-dsco"
                  << "GPX_USE_EXTENSIONS=YES";
    const Run r = runProgram(QStringLiteral("ogr2ogr"), arguments);
    *why = r.err;
    // The file must be there as well, since the rest of the test reads it.
    return r.status == 0 && QFile::exists(gpx);
}

Report gdalReports(const QString &gpx)
{
    // Runs a query whose one column is named n and picks its value out of ogrinfo's text. The name
    // in the queries and in the pattern must stay the same. An answer without that line gives -1,
    // which no true count equals.
    auto count = [&](const QString &sql) {
        const QString out = QString::fromUtf8(
            runProgram(QStringLiteral("ogrinfo"), { "-ro", "-q", gpx, "-sql", sql }).out);
        // The multiline option lets ^ match at the start of each line, not just at the start of
        // the whole output.
        static const QRegularExpression n(
            QStringLiteral("^\\s*n \\(Integer\\) = (\\d+)"), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = n.match(out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    Report r;
    const int tracks = count(QStringLiteral("SELECT COUNT(*) AS n FROM tracks"));
    // Tracks are numbered from 0. If the count failed, -1 ends the loop at once, and the empty
    // list then fails the comparison for a shape with tracks.
    for (int t = 0; t < tracks; ++t) {
        r.trackPoints.append(count(
            QStringLiteral("SELECT COUNT(*) AS n FROM track_points WHERE track_fid = %1").arg(t)));
        // Segment numbers start again at 0 in each track, so they are counted track by track. One
        // count over the file would find a single number in two tracks of one segment each, and
        // give 1 instead of 2.
        r.segments += count(QStringLiteral("SELECT COUNT(DISTINCT track_seg_id) AS n FROM "
                                           "track_points WHERE track_fid = %1")
                                .arg(t));
    }
    const int routes = count(QStringLiteral("SELECT COUNT(*) AS n FROM routes"));
    for (int t = 0; t < routes; ++t)
        r.routePoints.append(count(
            QStringLiteral("SELECT COUNT(*) AS n FROM route_points WHERE route_fid = %1").arg(t)));
    r.waypoints = count(QStringLiteral("SELECT COUNT(*) AS n FROM waypoints"));
    return r;
}

// gpxpy: the shape built as its objects and written by it (see the script); its report is what
// gpxpy.parse finds.

bool gpxpyMakes(const Shape &s, const QString &gpx, const QTemporaryDir &dir, QString *why)
{
    QJsonArray tracks;
    for (const QList<Segment> &track : s.tracks) {
        QJsonArray segments;
        for (const Segment &points : track) {
            QJsonArray list;
            for (const Point &p : points)
                list.append(QJsonObject { { "lat", p.latitude }, { "lon", p.longitude },
                    { "ele", p.elevation },
                    { "time", p.time ? QJsonValue(*p.time) : QJsonValue() } });
            segments.append(list);
        }
        tracks.append(segments);
    }
    const char *kind = s.kind == Shape::Tracks ? "trk" : s.kind == Shape::Route ? "rte" : "wpt";
    const QString json = dir.filePath(QStringLiteral("shape.json"));
    writeFile(json,
        QJsonDocument(
            QJsonObject { { "kind", kind }, { "extensions", s.extensions }, { "tracks", tracks } })
            .toJson());
    const Run r = runProgram(SYSTEM_PYTHON, { gpxpyPeer(), "make", json, gpx });
    *why = r.err;
    return r.status == 0;
}

// The shape as the peer ("gpsbabel", "GDAL" or "gpxpy") writes it into the file gpx.
bool peerMakes(
    const QString &peer, const Shape &s, const QString &gpx, const QTemporaryDir &dir, QString *why)
{
    if (peer == QLatin1String("gpsbabel"))
        return gpsbabelMakes(s, gpx, dir, why);
    if (peer == QLatin1String("GDAL"))
        return gdalMakes(s, gpx, dir, why);
    return gpxpyMakes(s, gpx, dir, why);
}

Report gpxpyReports(const QString &gpx)
{
    const QJsonObject o
        = QJsonDocument::fromJson(runProgram(SYSTEM_PYTHON, { gpxpyPeer(), "count", gpx }).out)
              .object();
    Report r;
    for (const QJsonValue &v : o.value(QLatin1String("tracks")).toArray())
        r.trackPoints.append(v.toInt());
    r.segments = o.value(QLatin1String("segments")).toInt();
    for (const QJsonValue &v : o.value(QLatin1String("routes")).toArray())
        r.routePoints.append(v.toInt());
    r.waypoints = o.value(QLatin1String("waypoints")).toInt();
    return r;
}

} // namespace

class TestGpxInput : public QObject
{
    Q_OBJECT

private slots:
    void peerFiles_data();
    void peerFiles();
    void durations_data();
    void durations();
    void readerByContents();
    void inputOpenedOnce_data();
    void inputOpenedOnce();
};

void TestGpxInput::peerFiles_data()
{
    // Each of the three tools makes each of the seven shapes, 21 rows in all. A tool's name must
    // be one that missingPeer and peerFiles know, as both treat an unknown one as gpxpy.
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("shape");
    for (const char *peer : { "gpsbabel", "GDAL", "gpxpy" }) {
        for (const char *shape : { "fixed interval", "irregular interval", "two tracks",
                 "three segments", "routes only", "waypoints only", "extensions" })
            QTest::addRow("%s: %s", peer, shape)
                << QString::fromLatin1(peer) << QString::fromLatin1(shape);
    }
}

void TestGpxInput::peerFiles()
{
    QFETCH(QString, peer);
    QFETCH(QString, shape);
    if (const QString missing = missingPeer(peer); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    const Shape s = shapeNamed(shape);
    QTemporaryDir dir;
    const QString gpx = dir.filePath(QStringLiteral("made.gpx"));
    QString why;
    QVERIFY2(peerMakes(peer, s, gpx, dir, &why), qPrintable(why));
    const Report report = peer == QLatin1String("gpsbabel") ? gpsbabelReports(gpx)
        : peer == QLatin1String("GDAL")                     ? gdalReports(gpx)
                                                            : gpxpyReports(gpx);

    // The tool reports the shape the test gave it.
    QList<int> written;
    for (const QList<Segment> &track : s.tracks) {
        int n = 0;
        for (const Segment &points : track)
            n += int(points.size());
        written.append(n);
    }
    switch (s.kind) {
    case Shape::Tracks:
        QCOMPARE(report.trackPoints, written);
        break;
    case Shape::Route:
        QCOMPARE(report.routePoints, written);
        break;
    case Shape::Waypoints:
        QCOMPARE(report.waypoints, written[0]);
        break;
    }

    // info reads each track, or the route or the waypoints, as the tool counts them, with the
    // interval of the times written; the segments of all tracks add up to the tool's count.
    const int tracks = int(report.trackPoints.size());
    int segments = 0;
    for (int t = 1; t <= std::max(tracks, 1); ++t) {
        const Run info = runCompanion({ "info", "--track", QString::number(t), gpx });
        QVERIFY2(info.status == 0, qPrintable(info.err));
        const QHash<QString, double> figures = infoFigures(info.out);
        const int points = s.kind == Shape::Tracks ? report.trackPoints[t - 1]
            : s.kind == Shape::Route               ? report.routePoints[0]
                                                   : report.waypoints;
        QCOMPARE(figures.value(QStringLiteral("点の数")), double(points));
        QCOMPARE(figures.value(QStringLiteral("サンプリング間隔")), double(s.intervals[t - 1]));
        QCOMPARE(figures.value(QStringLiteral("GPX のトラックの数")), double(tracks));
        QCOMPARE(
            figures.value(QStringLiteral("GPX のルートの数")), double(report.routePoints.size()));
        QCOMPARE(
            figures.value(QStringLiteral("GPX のウェイポイントの数")), double(report.waypoints));
        segments += int(figures.value(QStringLiteral("セグメントの数")));
        QCOMPARE(info.err.contains(QStringLiteral("時刻の間隔が一定ではありません")), s.irregular);
        if (s.kind == Shape::Tracks && s.tracks[t - 1].size() > 1) {
            // The length of the segments, without the jumps between them.
            double length = 0.0;
            for (const Segment &points : s.tracks[t - 1]) {
                for (qsizetype k = 1; k < points.size(); ++k)
                    length += geodesicDistance(float(points[k - 1].latitude),
                        float(points[k - 1].longitude), float(points[k].latitude),
                        float(points[k].longitude));
            }
            const double got = figures.value(QStringLiteral("長さ（WGS84 楕円体上）"));
            QVERIFY2(std::fabs(got - length) <= 0.05 + 1e-6,
                qPrintable(QStringLiteral("%1 m against %2 m").arg(got).arg(length)));
            QVERIFY2(info.err.contains(QStringLiteral("つのセグメントは一本の線につなぎました")),
                qPrintable(info.err));
        }
    }
    QCOMPARE(segments, report.segments);
    // Without tracks, --track 1 reads the route or the waypoints, and 2 is beyond.
    const int past = std::max(tracks, 1) + 1;
    const Run beyond = runCompanion({ "info", "--track", QString::number(past), gpx });
    QCOMPARE(beyond.status, 1);
    QVERIFY2(
        beyond.err.contains(tracks == 0
                ? QStringLiteral("2 本目のトラックはありません（点のあるトラックはありません）")
                : QStringLiteral("%1 本目のトラックはありません（点のあるトラックは %2 本です）")
                      .arg(past)
                      .arg(tracks)),
        qPrintable(beyond.err));

    // convert writes the track info read and says once what it dropped.
    const QString trk = dir.filePath(QStringLiteral("made.trk"));
    const Run convert = runCompanion({ "convert", gpx, trk });
    QVERIFY2(convert.status == 0, qPrintable(convert.err));
    auto track = std::make_unique<TrackRecord>();
    QString error;
    QVERIFY2(readTrackFile(trk, *track, &error), qPrintable(error));
    QCOMPARE(track->pointCount,
        s.kind == Shape::Tracks      ? report.trackPoints[0]
            : s.kind == Shape::Route ? report.routePoints[0]
                                     : report.waypoints);
    QCOMPARE(int(track->sampleInterval), s.intervals[0]);
    QVERIFY2(convert.err.count(QStringLiteral("GPX の次のものは変換先に残りません")) <= 1,
        qPrintable(convert.err));
    QStringList dropped;
    if (s.intervals[0] > 0)
        dropped
            << QStringLiteral("時刻（サンプリング間隔 %1 秒だけが残ります）").arg(s.intervals[0]);
    if (tracks > 1)
        dropped << QStringLiteral("ほかのトラック %1 本").arg(tracks - 1);
    if (s.tracks[0].size() > 1)
        dropped << QStringLiteral("セグメントの区切り %1 か所").arg(s.tracks[0].size() - 1);
    if (s.extensions)
        dropped << QStringLiteral("拡張（extensions）");
    for (const QString &what : dropped)
        QVERIFY2(convert.err.contains(what), qPrintable(what + QLatin1Char('\n') + convert.err));

    // Through GPX and back the interval and the points stay.
    const QString again = dir.filePath(QStringLiteral("again.gpx"));
    QCOMPARE(runCompanion({ "convert", gpx, again }).status, 0);
    const QHash<QString, double> back = infoFigures(runCompanion({ "info", again }).out);
    QCOMPARE(back.value(QStringLiteral("点の数")), double(track->pointCount));
    QCOMPARE(back.value(QStringLiteral("サンプリング間隔")), double(s.intervals[0]));
}

void TestGpxInput::durations_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("known"); // every point has a time, so the duration is the times'
    for (const char *peer : { "gpsbabel", "gpxpy" }) {
        for (const auto &[shape, known] :
            { std::pair { "fixed interval", true }, std::pair { "with a pause", true },
                std::pair { "5 Hz", true }, std::pair { "three segments", true },
                std::pair { "no times", false }, std::pair { "times on some points", false } })
            QTest::addRow("%s: %s", peer, shape)
                << QString::fromLatin1(peer) << QString::fromLatin1(shape) << known;
    }
}

// The duration info gives a file is its own, from the first time to the last, as gpxpy takes it
// (the pauses between segments, which gpxpy's own duration leaves out, on a line of their own);
// where the times do not tell it and no interval does, it is not known.
void TestGpxInput::durations()
{
    QFETCH(QString, peer);
    QFETCH(QString, shape);
    QFETCH(bool, known);
    for (const QString &needed : { peer, QStringLiteral("gpxpy") }) {
        if (const QString missing = missingPeer(needed); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }
    const Shape s = shapeNamed(shape);
    QTemporaryDir dir;
    const QString gpx = dir.filePath(QStringLiteral("made.gpx"));
    QString why;
    QVERIFY2(peerMakes(peer, s, gpx, dir, &why), qPrintable(why));
    const Run info = runCompanion({ "info", gpx });
    QVERIFY2(info.status == 0, qPrintable(info.err));
    const QString out = QString::fromUtf8(info.out);
    const QHash<QString, double> figures = infoFigures(info.out);
    QCOMPARE(figures.value(QStringLiteral("サンプリング間隔")), double(s.intervals[0]));
    if (!known) {
        QVERIFY2(out.contains(QStringLiteral("\n所要時間: 不明\n")), qPrintable(out));
        QVERIFY(!out.contains(QStringLiteral("うち区間の間の停止")));
        return;
    }
    const Run gpxpy = runProgram(SYSTEM_PYTHON, { gpxpyPeer(), "durations", gpx });
    QVERIFY2(gpxpy.status == 0, qPrintable(gpxpy.err));
    const QJsonObject durations = QJsonDocument::fromJson(gpxpy.out).object();
    const double span = durations.value(QLatin1String("span")).toDouble();
    const double moving = durations.value(QLatin1String("moving")).toDouble();
    const Segment &first = s.tracks[0].first(), &last = s.tracks[0].last();
    // The files keep times to the millisecond (gpsbabel) or the microsecond (gpxpy); info says
    // them to the millisecond.
    QVERIFY(std::fabs(span - (*last.last().time - *first.first().time)) < 1e-3);
    QVERIFY2(
        std::fabs(figures.value(QStringLiteral("所要時間"), -1) - span) < 1e-3, qPrintable(out));
    if (s.tracks[0].size() == 1) {
        QVERIFY2(!out.contains(QStringLiteral("うち区間の間の停止")), qPrintable(out));
        QVERIFY(std::fabs(moving - span) < 1e-3);
        return;
    }
    const double pauses = figures.value(QStringLiteral("うち区間の間の停止"), -1);
    QVERIFY2(std::fabs(pauses - (span - moving)) < 1e-3, qPrintable(out));
}

void TestGpxInput::readerByContents()
{
    QTemporaryDir dir;
    // A GPX under a track file's name reads as GPX; a KML file is refused with its root named.
    const QString trk = dir.filePath(QStringLiteral("walk.trk"));
    QVERIFY(writeFile(trk,
        "\xEF\xBB\xBF  \r\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\"><trk><trkseg>"
        "<trkpt lat=\"35\" lon=\"135\"/><trkpt lat=\"35.001\" lon=\"135\"/></trkseg></trk></gpx>"));
    const Run info = runCompanion({ "info", trk });
    QVERIFY2(info.status == 0, qPrintable(info.err));
    QCOMPARE(infoFigures(info.out).value(QStringLiteral("点の数")), 2.0);
    QCOMPARE(infoFigures(info.out).value(QStringLiteral("GPX のトラックの数")), 1.0);

    const QString kml = dir.filePath(QStringLiteral("walk.kml"));
    QVERIFY(writeFile(kml,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
        "<Document/></kml>\n"));
    for (const char *command : { "info", "convert", "page" }) {
        QStringList arguments { command, kml };
        if (QLatin1String(command) == QLatin1String("convert"))
            arguments << dir.filePath(QStringLiteral("never.trk"));
        if (QLatin1String(command) == QLatin1String("page"))
            arguments << "-o" << dir.filePath(QStringLiteral("never.pdf"));
        const Run r = runCompanion(arguments);
        QCOMPARE(r.status, 1);
        QVERIFY2(
            r.err.contains(QStringLiteral("walk.kml」を GPX として読み出せません。2行目："
                                          "GPX ファイルではありません（最初の要素が「kml」"
                                          "です）。読める形式は GPX（1.1 と 1.0）と航跡ファイル"
                                          "です。")),
            qPrintable(r.err));
        QCOMPARE(r.out, QByteArray());
    }
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("never.trk"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("never.pdf"))));
}

void TestGpxInput::inputOpenedOnce_data()
{
    QTest::addColumn<QString>("sample"); // converted first where the name asks for another ending
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<double>("points");
    QTest::newRow("track file") << QStringLiteral("walk-degrees.trk") << QStringList() << 0
                                << 300.0;
    // Far longer than the beginning the format is chosen by: the reader starts at the start.
    QTest::newRow("GPX") << QStringLiteral("ride-metres.gpx") << QStringList() << 0 << 400.0;
    QTest::newRow("GPX read as a track file")
        << QStringLiteral("ride-metres.gpx") << QStringList { "--from", "trk" } << 1 << 0.0;
    QTest::newRow("track file read as GPX")
        << QStringLiteral("walk-degrees.trk") << QStringList { "--from", "gpx" } << 1 << 0.0;
}

// The file is opened once, for the choice of its format and its reading alike.
void TestGpxInput::inputOpenedOnce()
{
    QFETCH(QString, sample);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(double, points);
    if (const QString problem = straceProblem(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    QTemporaryDir dir;
    QString input = SAMPLES + sample;
    if (!QFile::exists(input)) {
        input = dir.filePath(sample);
        const QString from = SAMPLES + QString(sample).replace(QLatin1String(".gpx"), ".trk");
        const Run made = runCompanion({ "convert", from, input });
        QVERIFY2(made.status == 0, qPrintable(made.err));
    }
    const QString log = dir.filePath(QStringLiteral("opens.log"));
    const Run r = runCompanion(QStringList { "info" } + options + QStringList { input },
        { .through = straceCommand({ "-f", "-o", log, "-e", "trace=open,openat,openat2" }) });
    QVERIFY2(r.status == status, qPrintable(r.err));
    if (status == 0)
        QCOMPARE(infoFigures(r.out).value(QStringLiteral("点の数")), points);
    QFile traced(log);
    QVERIFY(traced.open(QIODevice::ReadOnly));
    const QByteArray named = '"' + QFile::encodeName(input) + '"';
    const QList<QByteArray> opens = traced.readAll().split('\n');
    QCOMPARE(std::count_if(opens.begin(), opens.end(),
                 [&](const QByteArray &line) { return line.contains(named); }),
        1);
}

QTEST_GUILESS_MAIN(TestGpxInput)
#include "tst_gpxinput.moc"
