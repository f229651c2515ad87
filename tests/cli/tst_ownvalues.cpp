// The program's own tracks through GPX and back: every track file the program can write comes
// back the same bytes, the GPX between stays valid GPX 1.1 that gpsbabel, GDAL and gpxpy read
// the same points from, and a file another tool changed is read by its positions, as told.

#include "filecontents.h"
#include "gpxreader.h"
#include "gpxschema.h"
#include "peertools.h"
#include "programrun.h"
#include "trackcompare.h"
#include "trackfile.h"
#include "trackformat.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

const QString SAMPLES = QStringLiteral(QELVO_SOURCE_DIR "/examples/");

using Run = ProgramRun;
using Track = std::shared_ptr<TrackRecord>;

Track sample(const QString &name)
{
    auto t = std::make_shared<TrackRecord>();
    QString error;
    if (!readTrackFile(SAMPLES + name, *t, &error))
        qWarning() << error;
    return t;
}

// A track of count points in coordMode with values drawn from seed: degrees anywhere on the
// earth (but the antimeridian, which GPX 1.1 writes only as -180), or metres up to 50 km about
// fixes anywhere; every other field drawn too.
Track randomTrack(quint32 seed, int count, int coordMode)
{
    QRandomGenerator random(seed);
    auto t = std::make_shared<TrackRecord>();
    t->pointCount = count;
    t->coordMode = qint16(coordMode);
    t->sampleInterval = qint16(random.bounded(1, 256));
    t->auxCode = qint16(random.bounded(-32768, 32768));
    const auto degree = [&](double limit) { return float(random.bounded(2 * limit) - limit); };
    const auto metres = [&] { return float(random.bounded(1.0e5) - 5.0e4); };
    const auto altitude = [&] { return float(random.bounded(9000.0) - 400.0); };
    if (coordMode == 1) {
        t->originFix = { degree(179.0), degree(80.0), altitude() };
        t->endFix = { degree(179.0), degree(80.0), altitude() };
    }
    for (int i = 1; i <= std::max(count, 0); ++i) {
        t->pointX[i] = coordMode == 1 ? metres() : degree(179.99);
        t->pointY[i] = coordMode == 1 ? metres() : degree(90.0);
        t->pointZ[i] = altitude();
    }
    return t;
}

QByteArray trackFileOf(const TrackRecord &t)
{
    QByteArray bytes;
    QString reason;
    if (!trackFileBytes(t, &bytes, &reason))
        qWarning() << reason;
    return bytes;
}

std::unique_ptr<TrackRecord> readGpxFile(const QString &path, GpxFileDescription *file)
{
    auto t = std::make_unique<TrackRecord>();
    QString error;
    OpenedTrack opened;
    if (!readTrackFile(path, *t, &error, &opened))
        qWarning() << error;
    *file = opened.gpx;
    return t;
}

// The track a GPX file gives by its positions alone, as any GPX: the program's own extension
// taken out first.
std::unique_ptr<TrackRecord> byPositions(const QByteArray &gpx)
{
    QString text = QString::fromUtf8(gpx);
    text.remove(QRegularExpression(QStringLiteral("<extensions>\\s*<qelvo:[^$]*?</extensions>")));
    QBuffer buffer;
    buffer.setData(text.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    auto t = std::make_unique<TrackRecord>();
    QString reason;
    if (!readGpx(buffer, *t, &reason))
        qWarning() << reason;
    return t;
}

// The positions the GPX file gives each track point: latitude, longitude, elevation.
QList<QList<double>> writtenPositions(const QByteArray &gpx)
{
    static const QRegularExpression trkpt(
        QStringLiteral("<trkpt lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\">\\s*<ele>([-0-9.]+)</ele>"));
    QList<QList<double>> points;
    for (auto it = trkpt.globalMatch(QString::fromUtf8(gpx)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        points.append(
            { m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble() });
    }
    return points;
}

// Each peer's points of the file's first track, latitude, longitude and elevation.
QList<QList<double>> peerPoints(const QString &peer, const QString &gpx)
{
    QList<QList<double>> points;
    if (peer == QLatin1String("gpxpy")) {
        const Run r = runProgram(SYSTEM_PYTHON, { gpxpyPeer(), "points", gpx });
        for (const QJsonValue &p : QJsonDocument::fromJson(r.out).array()) {
            const QJsonArray v = p.toArray();
            points.append({ v[0].toDouble(), v[1].toDouble(), v[2].toDouble() });
        }
        return points;
    }
    const Run r = peer == QLatin1String("gpsbabel")
        ? runProgram(
            QStringLiteral("gpsbabel"), { "-t", "-i", "gpx", "-f", gpx, "-o", "unicsv", "-F", "-" })
        : runProgram(QStringLiteral("ogr2ogr"),
            { "-f", "CSV", "/vsistdout/", gpx, "track_points", "-lco", "GEOMETRY=AS_XY", "-select",
                "ele" });
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines.mid(1)) {
        const QStringList f = line.trimmed().split(QLatin1Char(','));
        if (peer == QLatin1String("gpsbabel")) // No,Latitude,Longitude,Altitude
            points.append({ f.value(1).toDouble(), f.value(2).toDouble(), f.value(3).toDouble() });
        else // X,Y,ele
            points.append({ f.value(1).toDouble(), f.value(0).toDouble(), f.value(2).toDouble() });
    }
    return points;
}

} // namespace

Q_DECLARE_METATYPE(Track)

class TestOwnValues : public QObject
{
    Q_OBJECT

private slots:
    void throughGpxAndBack_data();
    void throughGpxAndBack();
    void peersReadTheSamePoints_data();
    void peersReadTheSamePoints();
    void editedByAnotherTool_data();
    void editedByAnotherTool();
};

void TestOwnValues::throughGpxAndBack_data()
{
    QTest::addColumn<Track>("track");
    QTest::newRow("the walk in degrees") << sample(QStringLiteral("walk-degrees.trk"));
    QTest::newRow("the ride in metres, with its fixes")
        << sample(QStringLiteral("ride-metres.trk"));
    for (quint32 seed = 1; seed <= 3; ++seed) {
        QTest::addRow("random degrees %u", seed) << randomTrack(seed, 20 + int(seed) * 37, 0);
        QTest::addRow("random metres %u", seed) << randomTrack(seed, 20 + int(seed) * 41, 1);
    }
    QTest::newRow("coordinate mode 2") << randomTrack(7, 30, 2);
    QTest::newRow("coordinate mode 255") << randomTrack(8, 30, 255);
    Track noInterval = sample(QStringLiteral("walk-degrees.trk"));
    noInterval->sampleInterval = 0;
    QTest::newRow("interval 0") << noInterval;
    Track extremes = randomTrack(9, 5, 0);
    extremes->sampleInterval = -32768;
    extremes->auxCode = 32767;
    QTest::newRow("interval and auxCode at the ends of their range") << extremes;
    QTest::newRow("count -1: one point in metres, fixes only") << randomTrack(10, -1, 1);
    QTest::newRow("count -2: no point in metres, fixes only") << randomTrack(11, -2, 1);
    QTest::newRow("an empty track") << randomTrack(12, 0, 0);
    QTest::newRow("the largest count in degrees") << randomTrack(13, MAX_POINT_INDEX, 0);
    QTest::newRow("the largest count in metres") << randomTrack(14, MAX_POINT_INDEX, 1);
}

// convert writes the GPX and reads it back into the same track file, byte for byte, and says
// nothing on the way: nothing was left behind.
void TestOwnValues::throughGpxAndBack()
{
    QFETCH(Track, track);
    QTemporaryDir dir;
    const QString trk = writeFileIn(dir.path(), QStringLiteral("track.trk"), trackFileOf(*track));
    QVERIFY(!trk.isEmpty());
    const QString gpx = dir.filePath(QStringLiteral("track.gpx"));
    const QString back = dir.filePath(QStringLiteral("back.trk"));
    const Run there = runCompanion({ "convert", trk, gpx });
    QVERIFY2(there.status == 0 && there.err.isEmpty(), qPrintable(there.err));
    const QString invalid = gpxSchemaProblems(gpx);
    QVERIFY2(invalid.isEmpty(), qPrintable(invalid));
    const Run again = runCompanion({ "convert", gpx, back });
    QVERIFY2(again.status == 0 && again.err.isEmpty(), qPrintable(again.err));
    QCOMPARE(contents(back), contents(trk));

    // The record itself, fixes and all, as the track file gives it.
    GpxFileDescription file;
    const auto fromGpx = readGpxFile(gpx, &file);
    QCOMPARE(int(file.ownValues), int(GpxFileDescription::OwnValues::Used));
    auto fromTrackFile = std::make_unique<TrackRecord>();
    QString error;
    QVERIFY2(readTrackFile(trk, *fromTrackFile, &error), qPrintable(error));
    const QString difference = trackDifference(*fromGpx, *fromTrackFile);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestOwnValues::peersReadTheSamePoints_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<Track>("track");
    for (const char *peer : { "gpsbabel", "GDAL", "gpxpy" }) {
        QTest::addRow("%s: the walk", peer)
            << QString::fromLatin1(peer) << sample(QStringLiteral("walk-degrees.trk"));
        QTest::addRow("%s: the ride", peer)
            << QString::fromLatin1(peer) << sample(QStringLiteral("ride-metres.trk"));
        QTest::addRow("%s: random metres", peer)
            << QString::fromLatin1(peer) << randomTrack(4, 90, 1);
    }
}

// The extension changes nothing a peer reads: every point where the program put it.
void TestOwnValues::peersReadTheSamePoints()
{
    QFETCH(QString, peer);
    QFETCH(Track, track);
    if (const QString missing = missingPeer(peer); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QTemporaryDir dir;
    const QString trk = writeFileIn(dir.path(), QStringLiteral("track.trk"), trackFileOf(*track));
    const QString gpx = dir.filePath(QStringLiteral("track.gpx"));
    QCOMPARE(runCompanion({ "convert", trk, gpx }).status, 0);
    const QList<QList<double>> expected = writtenPositions(contents(gpx));
    QCOMPARE(expected.size(), qsizetype(std::max(track->pointCount, 0)));
    const QList<QList<double>> read = peerPoints(peer, gpx);
    QCOMPARE(read.size(), expected.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        const QString where = QStringLiteral("point %1: %2 %3 %4")
                                  .arg(i + 1)
                                  .arg(read[i][0], 0, 'f', 9)
                                  .arg(read[i][1], 0, 'f', 9)
                                  .arg(read[i][2]);
        // gpsbabel keeps six decimals of a degree.
        QVERIFY2(std::fabs(read[i][0] - expected[i][0]) < 1e-6, qPrintable(where));
        QVERIFY2(std::fabs(read[i][1] - expected[i][1]) < 1e-6, qPrintable(where));
        // Its CSV prints altitudes with one decimal.
        const double altitudeStep = peer == QLatin1String("gpsbabel") ? 0.05 : 0.0;
        QVERIFY2(std::fabs(read[i][2] - expected[i][2]) <= altitudeStep + 1e-6, qPrintable(where));
    }
}

void TestOwnValues::editedByAnotherTool_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("edit"); // "": only written anew
    QTest::addColumn<QString>("why"); // what the notice says; empty: the program's values read
    const QString moved = QStringLiteral("点の位置か標高が、書いたときと違います");
    for (const char *name : { "walk-degrees.trk", "ride-metres.trk" }) {
        QTest::addRow("%s written again by gpxpy", name)
            << QString::fromLatin1(name) << QString() << QString();
        QTest::addRow("%s, a point moved", name)
            << QString::fromLatin1(name) << QStringLiteral("move") << moved;
    }
    QTest::newRow("walk-degrees.trk, a point removed")
        << QStringLiteral("walk-degrees.trk") << QStringLiteral("remove")
        << QStringLiteral("書いたときの点の数は 300 ですが、いまは 299 です");
    QTest::newRow("ride-metres.trk, a point removed")
        << QStringLiteral("ride-metres.trk") << QStringLiteral("remove")
        << QStringLiteral("書いたときの点の数は 400 ですが、いまは 399 です");
}

// gpxpy keeps the extension as it found it. Where it moved or removed a point, the points are
// read by their positions as any GPX's, and the notice says why the program's values were not.
void TestOwnValues::editedByAnotherTool()
{
    QFETCH(QString, sample);
    QFETCH(QString, edit);
    QFETCH(QString, why);
    if (const QString missing = missingPeer(QStringLiteral("gpxpy")); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.gpx"));
    QCOMPARE(runCompanion({ "convert", SAMPLES + sample, ours }).status, 0);
    const QString edited = dir.filePath(QStringLiteral("edited.gpx"));
    const Run made = runProgram(SYSTEM_PYTHON,
        { gpxpyPeer(), "edit", ours, edited, edit.isEmpty() ? QStringLiteral("keep") : edit,
            "12" });
    QVERIFY2(made.status == 0, qPrintable(made.err));
    QVERIFY(contents(edited) != contents(ours));

    const QString back = dir.filePath(QStringLiteral("back.trk"));
    const Run r = runCompanion({ "convert", edited, back });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    GpxFileDescription file;
    const auto read = readGpxFile(edited, &file);
    if (why.isEmpty()) {
        QCOMPARE(r.err, QString());
        QCOMPARE(contents(back), contents(SAMPLES + sample));
        return;
    }
    QVERIFY2(r.err.contains(QStringLiteral("トラックには ＱＥＬＶＯ が書いた値（拡張 qelvo:track）"
                                           "がありますが、点と合わないので使わず、ほかの GPX と"
                                           "同じく点の位置から読みました。"))
            && r.err.contains(why),
        qPrintable(r.err));
    QCOMPARE(int(file.ownValues), int(GpxFileDescription::OwnValues::NotUsed));
    QVERIFY2(r.err.contains(QStringLiteral("拡張（extensions）")), qPrintable(r.err));
    const QString difference = trackDifference(*read, *byPositions(contents(edited)));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(read->coordMode, qint16(0));
}

QTEST_GUILESS_MAIN(TestOwnValues)
#include "tst_ownvalues.moc"
