/*
 * Feeds byte streams in the logger's format to TrackStreamReader and compares the resulting track
 * and counters with values worked out by hand. One recorded transfer, built group by group, serves
 * two tests: it is cut in many ways, which must not change the result, and it is broken off early,
 * which must leave only what had fully arrived. A third test uses short streams of its own that
 * the reader must refuse or leave unfinished. The reader starts from filledTrack(), so a slot it
 * writes by mistake, or fails to write, shows up as a difference.
 */
#include "decimalrecord.h"
#include "filledtrack.h"
#include "trackcompare.h"
#include "trackstream.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

QByteArray record(double value)
{
    return encodeDecimalRecord(value).toBytes();
}

// One whole transfer as a logger sends it, group by group: header bytes of 0x80 and above, mode 1
// with four points, a point's z with sign code 7 (the signs of the record before), a record with
// a digit byte above 9, and two bytes after the end fix.
QList<QByteArray> recordedGroups()
{
    // The header is seven bytes in five groups: count, interval, mode, auxiliary code and header
    // word. The count of 6 includes the two fixes that mode 1 sends, which leaves four points.
    QList<QByteArray> groups { QByteArray::fromHex("0006"), QByteArray::fromHex("c8"),
        QByteArray::fromHex("01"), QByteArray::fromHex("90"), QByteArray::fromHex("fedc") };
    // The first three values are the origin fix, the next three point 1.
    for (double value : { 139.7671, 35.6812, 12.5, 1.5, 2.5, 3.5 })
        groups.append(record(value));
    groups.append(record(-4.0));
    // Must stay directly before the next record, which takes its negative sign from this one.
    groups.append(QByteArray::fromHex("02030504020100000002")); // -35.421
    groups.append(QByteArray::fromHex("07010205000000000000")); // code 7: -0.125
    // The first digit counts tenths, so a 10 there carries into 1.0. This is point 3's x, the
    // record the test expects to be named as out of step.
    groups.append(QByteArray::fromHex("000a0000000000000000")); // digit 10: 1.0
    // The rest of point 3, then point 4, then the end fix.
    for (double value : { 5.0, 6.0, 7.0, 8.0, 9.0, 139.7702, 35.6795, -2.25 })
        groups.append(record(value));
    groups.append(QByteArray::fromHex("5555"));
    return groups;
}

TrackRecord expectedTrack()
{
    // Slots the transfer does not reach, such as index 0 and those past the fourth point, keep the
    // values of filledTrack().
    TrackRecord track = filledTrack();
    track.pointCount = 4;
    // 0xC8 read unsigned; as a signed byte it would be -56. The 144 below is 0x90 in the same way.
    track.sampleInterval = 200;
    track.coordMode = 1;
    track.auxCode = 144;
    track.headerWord = 0xFEDC;
    track.originFix = { 139.7671f, 35.6812f, 12.5f };
    const float points[4][3] = { { 1.5f, 2.5f, 3.5f }, { -4.0f, -35.421f, -0.125f },
        { 1.0f, 5.0f, 6.0f }, { 7.0f, 8.0f, 9.0f } };
    for (int i = 0; i < 4; ++i) {
        // Points are stored from index 1.
        track.pointX[i + 1] = points[i][0];
        track.pointY[i + 1] = points[i][1];
        track.pointZ[i + 1] = points[i][2];
    }
    track.endFix = { 139.7702f, 35.6795f, -2.25f };
    return track;
}

} // namespace

class TestTrackStream : public QObject
{
    Q_OBJECT
private slots:
    void anyCutGivesTheSameTrack_data();
    void anyCutGivesTheSameTrack();
    void stops_data();
    void stops();
    void partialTrack_data();
    void partialTrack();
};

void TestTrackStream::anyCutGivesTheSameTrack_data()
{
    // Sizes of the pieces, repeated to the end; 0 cuts at group boundaries, -n takes n groups
    // per piece; a seed cuts at random places between 1 and 40 bytes apart.
    QTest::addColumn<int>("piece");
    // A seed other than 0 takes precedence over the piece size.
    QTest::addColumn<quint32>("seed");
    QTest::newRow("all at once") << 100000 << 0u;
    QTest::newRow("single bytes") << 1 << 0u;
    QTest::newRow("whole groups") << 0 << 0u;
    QTest::newRow("three groups at once") << -3 << 0u;
    QTest::newRow("seven bytes, across groups") << 7 << 0u;
    for (quint32 seed : { 1u, 2u, 3u, 20260101u, 99u })
        QTest::addRow("random cuts, seed %u", seed) << 0 << seed;
}

void TestTrackStream::anyCutGivesTheSameTrack()
{
    QFETCH(int, piece);
    QFETCH(quint32, seed);

    const QList<QByteArray> groups = recordedGroups();
    const QByteArray stream = groups.join();
    QList<QByteArray> pieces;
    if (seed != 0) {
        QRandomGenerator random(seed);
        for (qsizetype at = 0; at < stream.size();) {
            // The upper bound is exclusive, so sizes run from 1 to 40; mid() shortens the last
            // piece to what is left.
            const qsizetype size = random.bounded(1, 41);
            pieces.append(stream.mid(at, size));
            at += size;
        }
    } else if (piece <= 0) {
        // Both 0 and -1 give one group per piece, -3 gives three.
        const int perPiece = std::max(1, -piece);
        for (qsizetype i = 0; i < groups.size(); i += perPiece)
            pieces.append(groups.mid(i, perPiece).join());
    } else {
        for (qsizetype at = 0; at < stream.size(); at += piece)
            pieces.append(stream.mid(at, piece));
    }
    // Checks the cutting itself, so that a later failure points at the reader.
    QCOMPARE(pieces.join(), stream);

    TrackStreamReader reader(filledTrack());
    int lastComplete = 0;
    for (const QByteArray &bytes : std::as_const(pieces)) {
        reader.feed(bytes);
        // Checked after every piece: the number of complete points may stand still but not fall.
        QVERIFY(reader.completePoints() >= lastComplete);
        lastComplete = reader.completePoints();
    }

    QCOMPARE(reader.state(), TrackStreamReader::State::Complete);
    const QString difference = trackDifference(reader.track(), expectedTrack());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The raw count includes the two fixes, the announced points do not.
    QCOMPARE(reader.rawCount(), 6);
    QCOMPARE(reader.announcedPoints(), 4);
    QCOMPARE(reader.completePoints(), 4);
    // The stream has 189 bytes: 7 of header, 18 records of 10, and the 2 extra ones, so 187 are
    // taken.
    QCOMPARE(reader.bytesTaken(), stream.size() - 2);
    QCOMPARE(reader.leftoverBytes(), qint64(2));
    // Only the digit above 9 counts; sign code 7 is a regular record.
    QCOMPARE(reader.outOfStepRecords(), 1);
    QCOMPARE(reader.firstOutOfStepRecord(), QStringLiteral("点3のX座標"));
}

void TestTrackStream::stops_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("stoppedAt");
    QTest::addColumn<int>("completePoints");

    QTest::newRow("3001 points") << QByteArray::fromHex("0bb90000000000") + record(1.0)
                                 << int(TrackStreamReader::State::TooManyPoints) << QString() << 0;
    // Six bytes, one short of a header: count and mode are enough to refuse the transfer.
    QTest::newRow("65535 points, count ff ff")
        << QByteArray::fromHex("ffff00000000") << int(TrackStreamReader::State::TooManyPoints)
        << QString() << 0;
    // 0x0BB8 is 3000, the highest count accepted, so the reader just waits for more.
    QTest::newRow("3000 points") << QByteArray::fromHex("0bb80000000000") + record(1.0)
                                 << int(TrackStreamReader::State::Reading) << QString() << 0;
    // A float ends near 3.4e38. The fifth record is point 2's y, so one point is complete when the
    // reader stops.
    QTest::newRow("value beyond single precision")
        << QByteArray::fromHex("00030000000000") + record(1) + record(2) + record(3) + record(4)
            + record(1e50) + record(6) + record(7)
        << int(TrackStreamReader::State::ValueOutOfRange) << QStringLiteral("点2のY座標") << 1;
    // Mode 1 with count 2 has fixes only: records four to six are the end fix, and the sixth
    // overflows.
    QTest::newRow("end fix beyond single precision")
        << QByteArray::fromHex("00020001000000") + record(1) + record(2) + record(3) + record(4)
            + record(5) + record(-4e38) + record(7)
        << int(TrackStreamReader::State::ValueOutOfRange) << QStringLiteral("終点のZ座標") << 0;
}

void TestTrackStream::stops()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, state);
    QFETCH(QString, stoppedAt);
    QFETCH(int, completePoints);

    TrackStreamReader reader(filledTrack());
    reader.feed(stream);
    QCOMPARE(int(reader.state()), state);
    QCOMPARE(reader.stoppedAtRecord(), stoppedAt);
    QCOMPARE(reader.completePoints(), completePoints);
    // Bytes that follow the stop, like the seventh record above, do not count as left over.
    QCOMPARE(reader.leftoverBytes(), qint64(0));
    QCOMPARE(reader.outOfStepRecords(), 0);
}

void TestTrackStream::partialTrack_data()
{
    // Bytes of the recorded transfer received before it stopped.
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("keptPoints");
    QTest::addColumn<bool>("originKept");

    QTest::newRow("in the header") << 3 << 0 << false;
    QTest::newRow("in the origin fix") << 7 + 25 << 0 << false;
    QTest::newRow("origin fix, no point") << 7 + 30 << 0 << true;
    // 15 bytes into point 3 is its x and half of its y; the x must not show in the partial track.
    QTest::newRow("in point 3") << 7 + 30 + 60 + 15 << 2 << true;
    QTest::newRow("after point 3") << 7 + 30 + 90 << 3 << true;
    QTest::newRow("in the end fix") << 7 + 30 + 120 + 25 << 4 << true;
}

void TestTrackStream::partialTrack()
{
    QFETCH(int, received);
    QFETCH(int, keptPoints);
    QFETCH(bool, originKept);

    TrackStreamReader reader(filledTrack());
    reader.feed(recordedGroups().join().left(received));
    QCOMPARE(reader.state(), TrackStreamReader::State::Reading);
    QCOMPARE(reader.completePoints(), keptPoints);

    // What was held before the transfer is the base, so values that did not fully arrive are
    // expected unchanged.
    const TrackRecord held = filledTrack();
    const TrackRecord whole = expectedTrack();
    TrackRecord expected = held;
    if (received >= HEADER_SIZE) {
        expected.sampleInterval = whole.sampleInterval;
        expected.coordMode = whole.coordMode;
        expected.auxCode = whole.auxCode;
        expected.headerWord = whole.headerWord;
        // The partial track counts the points it has, not the four announced.
        expected.pointCount = keptPoints;
    } else {
        expected.pointCount = 6; // the count arrived, the mode did not
        expected.sampleInterval = whole.sampleInterval;
    }
    if (originKept)
        expected.originFix = whole.originFix;
    for (int i = 1; i <= keptPoints; ++i) {
        expected.pointX[i] = whole.pointX[i];
        expected.pointY[i] = whole.pointY[i];
        expected.pointZ[i] = whole.pointZ[i];
    }
    const QString difference = trackDifference(reader.partialTrack(), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_APPLESS_MAIN(TestTrackStream)
#include "tst_trackstream.moc"
