/*
 * Checks the text form of a TrackRecord in both directions. Writing is compared byte for byte with
 * literal texts; reading starts from filledTrack(), a record with known contents, so that a field
 * changed by mistake shows up. Many tests stay in memory through bytesOf and readBytes, while
 * others go through writeTrackFile and readTrackFile in temporary directories. For failures a
 * fragment of the Japanese message is looked for, along with proof that the record or the file on
 * disk is as it was. A random round trip joins the two directions, with the expected values
 * computed apart from the printer.
 */
#include "filledtrack.h"
#include "printitems.h"
#include "trackcompare.h"
#include "trackfile.h"
#include "trackformat.h"

#ifdef Q_OS_UNIX
#include "asnobody.h"
#include "namedpipe.h"
#endif

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// Lets a whole TrackRecord be a column of a test table and be taken out again by QFETCH.
Q_DECLARE_METATYPE(TrackRecord)

namespace {

// By bytes, so that -0.0 and 0.0 count as different, which == would hide.
bool sameFloat(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Builds a record from plain values. points may be shorter than count, or empty: the remaining
// points keep the values of a new record, which the row of 150 points expects to be zeros. An
// impossible count can be passed too, since count is never used as an index here.
TrackRecord track(int count, int interval, int mode, int aux, const QList<Fix> &points,
    Fix origin = {}, Fix end = {})
{
    TrackRecord t;
    t.pointCount = count;
    t.sampleInterval = qint16(interval);
    t.coordMode = qint16(mode);
    t.auxCode = qint16(aux);
    for (int i = 0; i < points.size(); ++i) {
        // The record's point arrays are used from index 1, the list from 0, so the first point of
        // the list lands in pointX[1].
        t.pointX[i + 1] = points[i].x;
        t.pointY[i + 1] = points[i].y;
        t.pointZ[i + 1] = points[i].z;
    }
    t.originFix = origin;
    t.endFix = end;
    return t;
}

QByteArray bytesOf(const TrackRecord &t)
{
    QByteArray bytes;
    QString reason;
    // A refusal is logged and not returned. The caller notices it when the bytes fail its
    // comparison or cannot be read back.
    if (!trackFileBytes(t, &bytes, &reason))
        qWarning() << reason;
    return bytes;
}

// Reads from memory in place of a file, so the reason holds the fault in the contents without the
// path that readTrackFile adds.
bool readBytes(const QByteArray &bytes, TrackRecord &t, QString *reason)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readTrack(buffer, t, reason);
}

// The float nearest to the value's 7-digit text, computed apart from the printer.
float nearestToSevenDigits(float v)
{
    char text[32];
    // One digit before the point and six after it make seven. The largest float becomes
    // 3.402823e+38, the same digits the writer puts in the file, and strtof gives the float
    // nearest to them, which is a little below the original.
    std::snprintf(text, sizeof text, "%.6e", double(v));
    return std::strtof(text, nullptr);
}

// Mixes four kinds of value, since bit patterns alone would seldom give the everyday magnitudes:
// any finite float, degrees from -180 to 180, metre-like values up to 10000 either way, and
// fractions scaled by powers of two.
float randomFloat(QRandomGenerator &random)
{
    switch (random.bounded(4)) {
    case 0: { // any finite bit pattern: the whole range, subnormals included
        // Patterns for infinity and NaN are drawn again, because the writer refuses them and the
        // round trip needs a record that can be written.
        for (;;) {
            const quint32 bits = random.generate();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            if (std::isfinite(f))
                return f;
        }
    }
    case 1:
        return float(random.bounded(360.0) - 180.0);
    case 2:
        return float(random.bounded(2.0e4) - 1.0e4);
    default:
        // The power of two runs from -30 to 29, so the magnitude stays below 2^29. The sign is
        // drawn separately because bounded(1.0) gives no negative values.
        return float(std::ldexp(random.bounded(1.0), int(random.bounded(60)) - 30))
            * (random.bounded(2) ? 1.0f : -1.0f);
    }
}

} // namespace

// The first slots cover writing, the next ones reading and its refusals, and the last ones the
// file system: paths, permissions and how names are shown. The slots that need pipes, or
// permissions as Unix keeps them, are declared and defined under the same condition.
class TestTrackFile : public QObject
{
    Q_OBJECT
private slots:
    void writer_data();
    void writer();
    void writerRefuses_data();
    void writerRefuses();
    void roundTrip();
    void negativeCountReadsBack_data();
    void negativeCountReadsBack();
    void unreachedFieldsKept();
    void goodLayouts_data();
    void goodLayouts();
    void badContents_data();
    void badContents();
    void badFiles_data();
    void badFiles();
#ifdef Q_OS_UNIX
    void unreadableFile();
#endif
    void savePathFailures_data();
    void savePathFailures();
#ifdef Q_OS_UNIX
    void writeProtectedFileIsKept();
#endif
    void namesShownNotObeyed();
};

void TestTrackFile::writer_data()
{
    QTest::addColumn<TrackRecord>("track");
    QTest::addColumn<QByteArray>("bytes");

    // An item begins with a place for its sign, a space or a minus, and the next item starts 14
    // columns further on. That is why the digits of the header stand in columns 2, 16, 30 and 44.
    const QByteArray zeroLine = " 0             0             0 \r\n";
    QTest::newRow("header of 150 points: columns 2, 16, 30, 44") << track(150, 1, 0, 3,
        {}) << " 150           1             0             3 \r\n" + zeroLine.repeated(150);
    QTest::newRow("mode 0, two points: three lines")
        << track(2, 5, 0, 0, { { 139.7671f, 35.6812f, -3.0f }, { 139.77f, 35.68f, 12.5f } })
        << QByteArray(" 2             5             0             0 \r\n"
                      " 139.7671      35.6812      -3 \r\n"
                      " 139.77        35.68         12.5 \r\n");
    // In mode 1 the origin fix stands between the header and the points, and the end fix after
    // them. Without mode 1 neither is written, as the row before shows.
    QTest::newRow("mode 1, two points: origin second, end last")
        << track(2, 10, 1, 255, { { 0.5f, -0.5f, 0.0f }, { 12.25f, -7.0f, 1.0f } },
               { 139.7671f, 35.6812f, 40.0f }, { 139.768f, 35.6825f, -2.0f })
        << QByteArray(" 2             10            1             255 \r\n"
                      " 139.7671      35.6812       40 \r\n"
                      " .5           -.5            0 \r\n"
                      " 12.25        -7             1 \r\n"
                      " 139.768       35.6825      -2 \r\n");
    QTest::newRow("no points, mode 0: the header alone")
        << track(0, 0, 0, 0, {}) << QByteArray(" 0             0             0             0 \r\n");
    // A negative count gives no point lines, but in mode 1 both fixes are still written.
    QTest::newRow("negative count, mode 1: header and fixes")
        << track(-1, 1, 1, 0, {}, { 1.0f, 2.0f, 3.0f }, { -4.0f, -5.0f, -6.0f })
        << QByteArray("-1             1             1             0 \r\n"
                      " 1             2             3 \r\n"
                      "-4            -5            -6 \r\n");
    // A minus takes the place of the leading space, so negative numbers start one column earlier
    // and the zones stay aligned. Mode 2 writes no fixes, so the header stands alone.
    QTest::newRow("negative header values") << track(
        0, -32768, 2, -1, {}) << QByteArray(" 0            -32768         2            -1 \r\n");
    // "-1.234567E-38" has 13 characters, and its closing space fills the zone of 14, so the next
    // item follows without padding. The second point holds the largest float, its negative and the
    // smallest subnormal, the longest texts the format has to fit.
    QTest::newRow("exponent forms; a full zone is followed directly")
        << track(2, 1, 0, 0,
               { { -1.234567e-38f, 1.0e7f, -0.001f },
                   { std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                       std::numeric_limits<float>::denorm_min() } })
        << QByteArray(" 2             1             0             0 \r\n"
                      "-1.234567E-38  1E+07        -1E-03 \r\n"
                      " 3.402823E+38 -3.402823E+38  1.401298E-45 \r\n");
}

void TestTrackFile::writer()
{
    QFETCH(TrackRecord, track);
    QFETCH(QByteArray, bytes);
    QCOMPARE(bytesOf(track), bytes);

    QTemporaryDir dir;
    const QString path = dir.filePath("track.dat");
    QString error, warning;
    // The bytes are checked again through a real file, which would show line ends translated or
    // contents cut on the way to the disk.
    QVERIFY2(writeTrackFile(path, track, &error, &warning), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

void TestTrackFile::writerRefuses_data()
{
    QTest::addColumn<TrackRecord>("track");
    QTest::addColumn<QString>("fragment");
    // One more than the arrays hold. The points are left out because track() would otherwise have
    // to store one past the last index.
    QTest::newRow("too many points")
        << track(3001, 1, 0, 0, {}) << "点の数3001が上限の3000を超えています";
    // The first point is valid, so the message has to name point 2, counted from 1 as in the
    // record.
    QTest::newRow("infinite point")
        << track(2, 1, 0, 0, { {}, { 1.0f, std::numeric_limits<float>::infinity(), 0.0f } })
        << "点2の座標が数値ではありません";
    QTest::newRow("count below -2") << track(-3, 1, 1, 0, {}) << "点の数-3はありえない値です";
    // -1 is an accepted count in mode 1 alone; the row above shows that -3 is refused even there.
    QTest::newRow("negative count in degrees")
        << track(-1, 1, 0, 0, {}) << "点の数-1は座標モード1でなければありえない値です";
    // The end fix is written in mode 1, so the row uses that mode for the NaN to matter.
    QTest::newRow("NaN end fix") << track(0, 1, 1, 0, {}, {}, { std::nanf(""), 0.0f, 0.0f })
                                 << "終点の座標が数値ではありません";
}

void TestTrackFile::writerRefuses()
{
    QFETCH(TrackRecord, track);
    QFETCH(QString, fragment);
    QTemporaryDir dir;
    // The block closes the old file before the refused write, so its contents are on disk by then.
    const QString path = dir.filePath("old.dat");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    QString error, warning;
    QVERIFY(!writeTrackFile(path, track, &error, &warning));
    QVERIFY2(error.contains(fragment), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The refusal has to come before the target is replaced or shortened: a track that cannot be
    // saved must not cost the user the file already there.
    QCOMPARE(old.readAll(), QByteArray("old contents"));
}

void TestTrackFile::roundTrip()
{
    QRandomGenerator random(20240607);
    // Only 1 brings the two fixes into the file. The others, with -1 and the largest 16-bit value
    // among them, must behave alike and leave the fixes out.
    const int modes[] = { 0, 1, 2, -1, 32767 };
    for (int n = 0; n < 300; ++n) {
        TrackRecord original;
        // The first round uses the full arrays; the rest draw a count from -2 to 39, which
        // includes the two negative counts and zero.
        original.pointCount = n == 0 ? MAX_POINT_INDEX : int(random.bounded(-2, 40));
        original.sampleInterval = qint16(random.bounded(-32768, 32768));
        original.coordMode = qint16(modes[random.bounded(5)]);
        original.auxCode = qint16(random.bounded(-32768, 32768));
        if (original.pointCount < 0)
            original.coordMode = 1; // the only mode a transfer leaves a negative count in
        // The fixes are filled in every mode, so in a mode that does not write them the file must
        // not bring them back.
        original.originFix = { randomFloat(random), randomFloat(random), randomFloat(random) };
        original.endFix = { randomFloat(random), randomFloat(random), randomFloat(random) };
        for (int i = 1; i <= original.pointCount; ++i) {
            original.pointX[i] = randomFloat(random);
            original.pointY[i] = randomFloat(random);
            original.pointZ[i] = randomFloat(random);
        }

        const QByteArray bytes = bytesOf(original);
        QVERIFY(bytes.endsWith(" \r\n"));
        for (const QByteArray &line : bytes.split('\n')) {
            // The text ends with a line end, so the split leaves an empty piece at the end.
            if (line.isEmpty())
                continue;
            QVERIFY(line.endsWith(" \r"));
            // Items start at the zones; each one, sign and space included, fits its zone.
            for (qsizetype zone = 0; zone < line.size() - 1; zone += PRINT_ZONE_WIDTH) {
                const QByteArray item = line.mid(zone, PRINT_ZONE_WIDTH);
                QVERIFY2(item[0] == ' ' || item[0] == '-', line.constData());
                QVERIFY2(item.size() <= PRINT_ZONE_WIDTH, line.constData());
            }
        }

        // The target starts with known values in place of zeros, and the copy records them, so
        // fields that reading should leave alone can be compared afterwards.
        TrackRecord back = filledTrack();
        const TrackRecord before = back;
        QString reason;
        QVERIFY2(readBytes(bytes, back, &reason), qPrintable(reason));
        QCOMPARE(back.pointCount, original.pointCount);
        QCOMPARE(back.sampleInterval, original.sampleInterval);
        QCOMPARE(back.coordMode, original.coordMode);
        QCOMPARE(back.auxCode, original.auxCode);
        // headerWord has no place in the file, so reading keeps the one the record held.
        QCOMPARE(back.headerWord, before.headerWord);
        auto check = [](float read, float written) {
            QVERIFY(printedSingle(written).size() <= PRINT_ZONE_WIDTH);
            // Seven digits do not identify every float, so the value read is compared with the
            // float nearest to the printed digits and not with the original.
            QVERIFY2(sameFloat(read, nearestToSevenDigits(written)),
                qPrintable(QStringLiteral("%1 read as %2").arg(written).arg(read)));
        };
        // In modes other than 1 the expected fixes are those the target held before reading.
        const Fix origin = original.coordMode == 1 ? original.originFix : before.originFix;
        const Fix end = original.coordMode == 1 ? original.endFix : before.endFix;
        if (original.coordMode == 1) {
            check(back.originFix.x, origin.x);
            check(back.originFix.z, origin.z);
            check(back.endFix.y, end.y);
        } else {
            QVERIFY(sameFloat(back.originFix.y, origin.y) && sameFloat(back.endFix.z, end.z));
        }
        for (int i = 1; i <= original.pointCount; ++i) {
            check(back.pointX[i], original.pointX[i]);
            check(back.pointY[i], original.pointY[i]);
            check(back.pointZ[i], original.pointZ[i]);
        }
        // Index of the first point beyond those in the file: 40 for a count of 39, and 1 for zero
        // or a negative count. With 3000 points it would be 3001, past the last index, so the test
        // below skips that case.
        const int firstUntouched = std::max(original.pointCount, 0) + 1;
        if (firstUntouched <= MAX_POINT_INDEX)
            QVERIFY(sameFloat(back.pointX[firstUntouched], before.pointX[firstUntouched]));
    }
}

void TestTrackFile::negativeCountReadsBack_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("one point sent") << -1;
    QTest::newRow("none sent") << -2;
}

void TestTrackFile::negativeCountReadsBack()
{
    QFETCH(int, count);
    TrackRecord original = track(count, 1, 1, 0, {}, { 1, 2, 3 }, { 4, 5, 6 });
    TrackRecord back = filledTrack();
    QString reason;
    QVERIFY2(readBytes(bytesOf(original), back, &reason), qPrintable(reason));
    QCOMPARE(back.pointCount, count);
    // The last number in the file. Its arrival shows that the header and both fixes were read in
    // full with no points between them.
    QCOMPARE(back.endFix.z, 6.0f);
    // No point belongs to a negative count, so the first one keeps the value it had.
    QCOMPARE(back.pointX[1], filledTrack().pointX[1]);
}

void TestTrackFile::unreachedFieldsKept()
{
    TrackRecord t = filledTrack();
    QString reason;
    // Mode 0 and one point need seven numbers, four in the header and three coordinates. The
    // fixes, headerWord and the other points are not among them and must stay as filledTrack() set
    // them.
    QVERIFY(readBytes("1 2 0 3\r\n 10 20 30\r\n", t, &reason));
    TrackRecord expected = filledTrack();
    expected.pointCount = 1;
    expected.sampleInterval = 2;
    expected.coordMode = 0;
    expected.auxCode = 3;
    expected.pointX[1] = 10;
    expected.pointY[1] = 20;
    expected.pointZ[1] = 30;
    QCOMPARE(trackDifference(t, expected), QString());
}

// The rows spell one and the same track, 16 numbers: four in the header, three for the origin, six
// for two points and three for the end. They differ in separators, line ends and spelling, so one
// expected record serves them all.
void TestTrackFile::goodLayouts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray own = " 2             3             1             4 \r\n"
                           " .5           -.5            1E+07 \r\n"
                           " 139.7671      35.6812      -3 \r\n"
                           " 1.5E-03       0            -2.5E-38 \r\n"
                           " 1             2             3 \r\n";
    QTest::newRow("own layout") << own;
    QTest::newRow("commas") << QByteArray("2,3,1,4\r\n.5,-.5,1E+07\r\n139.7671,35.6812,-3\r\n"
                                          "1.5E-03,0,-2.5E-38\r\n1,2,3");
    // A comma with spaces around it separates once, not twice. Line ends are no more than spaces
    // here, since the header and the first fix share a line.
    QTest::newRow("comma after spaces")
        << QByteArray("2 ,3 , 1,4 .5 , -.5,1E+07 139.7671 35.6812\t-3 "
                      "1.5E-03 0 -2.5E-38 1 2 3");
    QTest::newRow("one number a line, LF")
        << QByteArray("2\n3\n1\n4\n.5\n-.5\n1E+07\n139.7671\n"
                      "35.6812\n-3\n1.5E-03\n0\n-2.5E-38\n1\n2\n3\n");
    // Besides a plus sign, leading zeros and a bare point, this row has a D as the exponent
    // letter. Reading stops once the 16 numbers the header calls for are there, so the words
    // behind them do no harm.
    QTest::newRow("all on one line, other spellings")
        << QByteArray("+2 3 0001 4 0.5 -0.50 1e7 139.76710 3.56812E1 -3. 1.5D-03 -0 "
                      "-2.5e-38 1 2 3 and whatever follows");
    QTest::newRow("CR only") << QByteArray(own).replace("\r\n", "\r");
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + own;
}

void TestTrackFile::goodLayouts()
{
    QFETCH(QByteArray, bytes);
    TrackRecord expected = filledTrack();
    expected.pointCount = 2;
    expected.sampleInterval = 3;
    expected.coordMode = 1;
    expected.auxCode = 4;
    expected.originFix = { 0.5f, -0.5f, 1.0e7f };
    expected.pointX[1] = 139.7671f;
    expected.pointY[1] = 35.6812f;
    expected.pointZ[1] = -3.0f;
    expected.pointX[2] = 1.5e-3f;
    expected.pointY[2] = 0.0f;
    expected.pointZ[2] = -2.5e-38f;
    expected.endFix = { 1, 2, 3 };

    TrackRecord t = filledTrack();
    QString reason;
    QVERIFY2(readBytes(bytes, t, &reason), qPrintable(reason));
    // The row with other spellings writes this zero as -0, which reads as negative zero.
    if (bytes.contains("-0 "))
        expected.pointY[2] = -0.0f;
    QCOMPARE(trackDifference(t, expected), QString());
}

// The fragments pin down the position the message gives: the number's place in the file, its line
// and its meaning. Moving a field in the format therefore changes these rows as well.
void TestTrackFile::badContents_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fragment");

    QTest::newRow("empty") << QByteArray()
                           << "1番目の数値（点の数）の前でファイルが終わっています（1行目）";
    QTest::newRow("points missing") << QByteArray("2 1 0 0\r\n1 2 3\r\n")
                                    << "8番目の数値（点2のX座標）の前でファイルが終わっています（3"
                                       "行目）。先頭の行によれば数値は10個必要です";
    // With no points in mode 1, the four header numbers and the origin make seven, and the eighth
    // is X of the end fix.
    QTest::newRow("end fix missing") << QByteArray("0 1 1 0\r\n1 2 3\r\n")
                                     << "8番目の数値（終点のX座標）の前でファイルが終わっています";
    QTest::newRow("not a number") << QByteArray("2 1 0 0\r\n1 2 x3\r\n")
                                  << "7番目の数値（2行目、点1のZ座標）「x3」は数値ではありません";
    QTest::newRow("text header") << QByteArray("Track 1 0 0")
                                 << "1番目の数値（1行目、点の数）「Track」は数値ではありません";
    QTest::newRow("nan text") << QByteArray("1 1 0 0 nan 0 0") << "「nan」は数値ではありません";
    QTest::newRow("inf text") << QByteArray("1 1 0 0 0 inf 0") << "「inf」は数値ではありません";
    QTest::newRow("exponent without digits")
        << QByteArray("1 1 0 0 0 0 1E+") << "「1E+」は数値ではありません";
    QTest::newRow("bare sign") << QByteArray("1 1 0 0 - 0 0") << "「-」は数値ではありません";
    QTest::newRow("float for the count") << QByteArray(
        "1.5 1 0 0") << "1番目の数値（1行目、点の数）「1.5」は整数でなければなりません";
    QTest::newRow("exponent for an integer")
        << QByteArray("1 1E+02 0 0") << "「1E+02」は整数でなければなりません";
    // 70000 is a proper integer but does not fit the 16-bit field. It must be refused and not
    // wrapped into range, where it would read as 4464.
    QTest::newRow("interval beyond 16 bits") << QByteArray("0 70000 0 0")
                                             << "2番目の数値（1行目、サンプリング間隔）「70000」は-"
                                                "32768から32767までの範囲を超えています";
    QTest::newRow("aux code below 16 bits")
        << QByteArray("0 1 0 -32769") << "補助コード）「-32769」は-32768から32767まで";
    QTest::newRow("count beyond 32 bits") << QByteArray("99999999999999999999999 1 0 0")
                                          << "-2147483648から2147483647までの範囲を超えています";
    QTest::newRow("count above the arrays")
        << QByteArray("3001 1 0 0") << "点の数3001が上限の3000を超えています";
    QTest::newRow("float overflow")
        << QByteArray("1 1 0 0\r\n1 4E+38 0")
        << "6番目の数値（2行目、点1のY座標）「4E+38」は単精度の数値の範囲を超えています";
    // Too large even for a double, it must give the same message as a value that is too large for
    // a float alone.
    QTest::newRow("double overflow")
        << QByteArray("0 1 1 0 1E+999 0 0") << "「1E+999」は単精度の数値の範囲を超えています";
    // Two commas in a row enclose an empty item, which is an error and not a zero, whereas any run
    // of spaces is one separator.
    QTest::newRow("empty between commas")
        << QByteArray("1,,1 0 0") << "2番目の数値（1行目、サンプリング間隔）が空です";
    QTest::newRow("leading comma")
        << QByteArray(",1 1 0 0") << "1番目の数値（1行目、点の数）が空です";
    QTest::newRow("too long") << QByteArray("1 1 0 0 ") + QByteArray(100, '1')
                              << "5番目の数値（1行目、点1のX座標）が長すぎて";
    QTest::newRow("binary") << QByteArray("1 1 0 0 \x01\x02\xff 0 0",
        15) << "5番目の数値（1行目、点1のX座標）「\\x01\\x02\\xFF」は数値ではありません";
    // Bytes that cannot be shown as text are quoted as \x escapes, and a long item is cut with an
    // ellipsis, so a binary file gives a short, readable message.
    QTest::newRow("binary file")
        << QByteArray("!\xffP\xe6\xcb\xe2\xd4\x85\x01\x7f\xc2\x85")
        << "1番目の数値（1行目、点の数）「!\\xFFP\\xE6\\xCB\\xE2ԅ\\x01…」は数値ではありません";
    QTest::newRow("text, override, DEL") << QByteArray("1 1 0 0 é\xe2\x80\xae"
                                                       "A\x7f 0 0")
                                         << "「é\\xE2\\x80\\xAEA\\x7F」は数値ではありません";
    QTest::newRow("C1 and a surrogate") << QByteArray("1 1 0 0 \xc2\x85\xed\xa0\x80 0 0")
                                        << "「\\xC2\\x85\\xED\\xA0\\x80」は数値ではありません";
    // The mark is skipped at the very start of a file; anywhere else it belongs to the item and
    // spoils the number.
    QTest::newRow("byte-order mark not at the start") << QByteArray("1 1 0 0 \xEF\xBB\xBF"
                                                                    "1 0 0")
                                                      << "「\\xEF\\xBB\\xBF1」は数値ではありません";
    QTest::newRow("count below -2")
        << QByteArray("-3 1 1 0")
        << "1番目の数値（1行目、点の数）：点の数-3はありえない値です（負の点の数は-1と-2だけです）";
    QTest::newRow("count -5 in degrees") << QByteArray("-5 1 0 0") << "点の数-5はありえない値です";
    // The smallest 32-bit value passes the range check and must still be refused as a count.
    QTest::newRow("most negative count")
        << QByteArray("-2147483648 1 1 0") << "点の数-2147483648はありえない値です";
    // Whether -1 is possible depends on the mode, the third number, so it can be judged only after
    // more of the header is read. The message still points to the count, where the fault shows.
    QTest::newRow("count -1 in degrees")
        << QByteArray("-1 1 0 0\r\n")
        << "1番目の数値（1行目、点の数）：点の数-1は座標モード1でなけ"
           "ればありえない値です（座標モードは0です）";
    QTest::newRow("count -2 in mode 2")
        << QByteArray("-2\r\n1 2 0")
        << "1番目の数値（1行目、点の数）：点の数-2は座標モード1でなけ"
           "ればありえない値です（座標モードは2です）";
}

void TestTrackFile::badContents()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fragment);
    TrackRecord t = filledTrack();
    QString reason;
    QVERIFY(!readBytes(bytes, t, &reason));
    QVERIFY2(reason.contains(fragment), qPrintable(reason));
    // A file that fails at any number, even after a good header, must leave the track in memory
    // whole and not half replaced.
    QCOMPARE(trackDifference(t, filledTrack()), QString());

    // Through a file, the message also names it.
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.dat");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes the buffered bytes out, so that readTrackFile finds the full contents.
    file.close();
    QString error;
    QVERIFY(!readTrackFile(path, t, &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)) && error.contains(fragment),
        qPrintable(error));
    QCOMPARE(trackDifference(t, filledTrack()), QString());
}

void TestTrackFile::badFiles_data()
{
    QTest::addColumn<QString>("name"); // relative to a fresh directory holding "sub/" and "fifo"
    QTest::addColumn<QString>("fragment");
    QTest::newRow("missing") << "nothing.dat"
                             << "ファイル「%1」がありません";
    QTest::newRow("a directory") << "sub"
                                 << "「%1」はフォルダです";
    QTest::newRow("no file chosen") << "sub/"
                                    << "ファイルが選ばれていません（フォルダ「%2」）";
#ifdef Q_OS_UNIX
    // Opening a named pipe for reading normally waits until somebody writes to it, so the reader
    // has to recognise the pipe and refuse without waiting.
    QTest::newRow("not a regular file") << "fifo"
                                        << "「%1」は通常のファイルではない";
#endif
}

void TestTrackFile::badFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, fragment);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
#ifdef Q_OS_UNIX
    QCOMPARE(makeNamedPipe(dir.filePath("fifo")), QString());
#endif
    // Joined by hand to keep the slash at the end of "sub/", which makes it a folder with no file
    // name.
    const QString path = dir.path() + '/' + name;
    TrackRecord t = filledTrack();
    QString error;
    QVERIFY(!readTrackFile(path, t, &error));
    // replace() passes over a marker that is absent, while arg() would warn about it; not all
    // fragments have both markers.
    const QString expected = QString(fragment)
                                 .replace("%1", QDir::toNativeSeparators(path))
                                 .replace("%2", QDir::toNativeSeparators(dir.filePath("sub")));
    QVERIFY2(error.contains(expected), qPrintable(error + " / " + expected));
    QCOMPARE(trackDifference(t, filledTrack()), QString());
}

#ifdef Q_OS_UNIX
// Root reads every file, so as root the attempt is made by a child as the user "nobody", who
// owns the folder and the file.
void TestTrackFile::unreadableFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("locked.dat");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0 1 0 0\r\n");
    file.close();
    // Leaves the owner the right to write but not to read.
    QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
    // True means the file was refused and the track kept. The record is checked in here because a
    // child process works on its own memory, and the test sees only the result and the text that
    // come back.
    const auto attempt = [&](QString *error) {
        TrackRecord t = filledTrack();
        const bool refused = !readTrackFile(path, t, error);
        const QString changed = trackDifference(t, filledTrack());
        if (!changed.isEmpty())
            *error += QStringLiteral(" / the held track changed: ") + changed;
        return refused && changed.isEmpty();
    };
    const NobodyRun run = attemptAsUser({ dir.path(), path }, attempt);
    QVERIFY2(run.ok, qPrintable(run.output));
    const QString &error = run.output;
    QVERIFY2(error.contains("を読む権限がありません"), qPrintable(error));
}
#endif

void TestTrackFile::savePathFailures_data()
{
    QTest::addColumn<QString>("name"); // joined to a fresh directory holding "sub/"
    QTest::addColumn<QString>("fragment");
    QTest::newRow("empty name") << ""
                                << "ファイル名が入力されていません";
    QTest::newRow("name of a directory") << "sub"
                                         << "同じ名前のフォルダがあります";
    QTest::newRow("missing directory") << "gone/track.dat"
                                       << "フォルダ「%1/gone」がありません";
    // 300 characters are more than the 255 that common file systems allow for a name.
    QTest::newRow("name too long") << QString(300, 'a') << "ファイル名が長すぎます";
}

void TestTrackFile::savePathFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, fragment);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    const QString path = dir.path() + '/' + name;
    QString error, warning;
    QVERIFY(!writeTrackFile(path, track(0, 1, 0, 0, {}), &error, &warning));
    QVERIFY2(
        error.startsWith(
            QStringLiteral("ファイル「%1」に保存できません。").arg(QDir::toNativeSeparators(path))),
        qPrintable(error));
    // The fragment is converted to native separators as a whole, since "%1/gone" has a slash of
    // its own.
    QVERIFY2(error.contains(QDir::toNativeSeparators(QString(fragment).replace("%1", dir.path()))),
        qPrintable(error));
    // A failed save must not leave a file behind, hidden ones included. The folder "sub" does not
    // appear because only files are listed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

#ifdef Q_OS_UNIX
// As root, the save is made by a child as the user "nobody", who owns the folder and the file.
void TestTrackFile::writeProtectedFileIsKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("protected.dat");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    // The owner may read the file but not write it. The folder stays writable, so a save that
    // replaced the file by renaming another over it would succeed; the test demands a refusal.
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
    const auto attempt = [&](QString *error) {
        QString warning;
        return !writeTrackFile(path, track(0, 1, 0, 0, {}), error, &warning);
    };
    const NobodyRun run = attemptAsUser({ dir.path(), path }, attempt);
    QVERIFY2(run.ok, qPrintable(run.output));
    const QString &error = run.output;
    QVERIFY2(error.contains("書き込み禁止"), qPrintable(error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept"));
    // The protected file is the only one in the folder, so the refused save has left no temporary
    // file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList("protected.dat"));
}
#endif

// A name with a direction override and a line end is quoted with both escaped, reading or saving.
void TestTrackFile::namesShownNotObeyed()
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("\u202Ekrt\n");
    // The escapes stand for the bytes of the name in UTF-8, so the override takes three of them
    // and the line end one.
    const QString shown = QDir::toNativeSeparators(dir.path() + QStringLiteral("/"))
        + QStringLiteral("\\xE2\\x80\\xAEkrt\\x0A");
    TrackRecord t = filledTrack();
    QString error, warning;
    QVERIFY(!readTrackFile(dir.filePath(name), t, &error));
    QCOMPARE(error, QStringLiteral("ファイル「%1」がありません。").arg(shown));
    // Here the odd name is that of a folder that does not exist, so it appears twice in the
    // message, once in the file's path and once as the missing folder.
    QVERIFY(
        !writeTrackFile(dir.filePath(name + "/walk.trk"), track(0, 1, 0, 0, {}), &error, &warning));
    QCOMPARE(error,
        QStringLiteral("ファイル「%1%2walk.trk」に保存できません。フォルダ「%1」がありません。")
            .arg(shown, QString(QDir::separator())));
}

// No application object is created, so the code tested here has to work without one.
QTEST_APPLESS_MAIN(TestTrackFile)
#include "tst_trackfile.moc"
