// The GPX reader's values read from their texts: the quick reading of a time gives what the
// general one gives, for the forms receivers write and for the odd forms that only the general
// one reads; a number reads as std::from_chars reads its text, and what its value loses when
// written out again is what the writers' own texts of it say.

#include "gpxvalues.h"
#include "gpxwriter.h"
#include "printitems.h"

#include <QTest>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

namespace {

// ---- numbers, as the reader has always read them

struct Reference
{
    // A text that makes referenceNumber return early keeps this value, so those refusals need no
    // assignment of their own.
    NumberResult result = NumberResult::NotANumber;
    float single = 0.0f;
    // The text's value in double precision. It can be nonzero where single has become zero:
    // "1e-46" gives a single of 0 and an exact of 1e-46.
    double exact = 0.0;
};

// The text trimmed, one plus sign dropped, then std::from_chars in single and double precision;
// a magnitude below single precision's is zero.
Reference referenceNumber(const QString &text)
{
    Reference r;
    // Trimming comes before the conversion, while white space outside ASCII such as U+3000 can
    // still be recognised. A character beyond Latin-1 does not come through toLatin1 as a digit,
    // so a number in full-width digits ends as bytes that std::from_chars refuses.
    QByteArray bytes = text.trimmed().toLatin1();
    // std::from_chars takes a minus sign but no plus. One sign is dropped, so "+1.5" reads as 1.5,
    // while "++1" still starts with a plus and is refused.
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    const char *begin = bytes.constData(), *end = begin + bytes.size();
    // The general format knows no hexadecimal form: "0x1p3" is read as 0 up to the x, and the test
    // of ptr below then refuses the text.
    const auto s = std::from_chars(begin, end, r.single, std::chars_format::general);
    // A ptr short of the end means either no number at all or a number with something after it, as
    // in "1.5x". The empty text needs a test of its own, because there ptr equals end although
    // nothing was read.
    if (bytes.isEmpty() || s.ptr != end)
        return r;
    double wide = 0.0;
    const auto w = std::from_chars(begin, end, wide, std::chars_format::general);
    // Beyond double's range std::from_chars leaves wide as it was, so its zero then says nothing
    // about the text. That is why w.ec is looked at again below before wide is used.
    r.exact = w.ec == std::errc() ? wide : 0.0;
    if (s.ec == std::errc::result_out_of_range) {
        // std::from_chars reports too large and too small with the same error, and the double
        // value tells them apart: "1e-46" is below 1 and reads as zero, "1e39" is out of range.
        // "1e-400" does not fit a double either, so it cannot be told apart and counts as out of
        // range.
        if (w.ec == std::errc() && std::fabs(wide) < 1.0) {
            // The sign outlives the magnitude: "-1e-50" gives -0.0f, and the comparison by bits in
            // numberDifference holds the reader to that.
            r.single = std::signbit(wide) ? -0.0f : 0.0f;
            r.result = NumberResult::Ok;
        } else {
            r.result = NumberResult::OutOfRange;
        }
        return r;
    }
    // "nan" and "inf" are read to their end without an error, so it is the test for a finite value
    // that leaves them as NotANumber.
    if (s.ec == std::errc() && std::isfinite(r.single))
        r.result = NumberResult::Ok;
    return r;
}

// What the writers write of single, read back.
double gpxWritten(float single)
{
    return gpxSingleText(single).toDouble();
}

double trackFileWritten(float single)
{
    return printedSingle(single).trimmed().toDouble();
}

// Comparing bytes tells -0.0 from 0.0, which == calls equal, so a reader that loses the sign of a
// zero is caught.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Why the reader reads text otherwise than the reference, or empty.
QString numberDifference(const QString &text)
{
    const Reference expected = referenceNumber(text);
    GpxNumber n;
    const NumberResult result = readGpxNumber(text, &n);
    if (result != expected.result)
        return QStringLiteral("「%1」: result %2, not %3")
            .arg(text)
            .arg(int(result))
            .arg(int(expected.result));
    // Both sides refuse the text in the same way here, and a refused text has no values to
    // compare.
    if (result != NumberResult::Ok)
        return {};
    if (!sameBits(n.single, expected.single) || !sameBits(n.exact, expected.exact))
        return QStringLiteral("「%1」: %2 / %3, not %4 / %5")
            .arg(text)
            .arg(double(n.single), 0, 'g', 9)
            .arg(n.exact, 0, 'g', 17)
            .arg(double(expected.single), 0, 'g', 9)
            .arg(expected.exact, 0, 'g', 17);
    // The flags are judged through the writers' texts and not by comparing single with exact. The
    // single nearest to 139.7671 differs from the double of that text, yet a track file prints it
    // as 139.7671, which reads back as the same double, so nothing is lost. 35.0123456 has nine
    // digits, more than a track file's seven, and so does count as rounded.
    const bool gpx = gpxWritten(n.single) != n.exact;
    const bool trackFile = trackFileWritten(n.single) != n.exact;
    if (n.roundedForGpx != gpx || n.roundedForTrackFile != trackFile)
        return QStringLiteral("「%1」: rounded for GPX %2, for a track file %3; the writers' "
                              "texts %4 and %5 say %6 and %7")
            .arg(text)
            .arg(n.roundedForGpx)
            .arg(n.roundedForTrackFile)
            .arg(gpxSingleText(n.single), printedSingle(n.single).trimmed())
            .arg(gpx)
            .arg(trackFile);
    // These two functions get the values without the text and must come to the same answer as the
    // flags filled in during reading.
    if (roundedForGpx(n.single, n.exact) != gpx
        || roundedForTrackFile(n.single, n.exact) != trackFile)
        return QStringLiteral("「%1」: the general tests disagree with the writers' texts")
            .arg(text);
    return {};
}

QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

// The shortest text of value, and its digits to the given precision (printf's %.*e, and %.*f).
QString shortest(float value)
{
    char buffer[64];
    // std::to_chars writes no terminating zero, so the length has to come from r.ptr. The buffer
    // is far longer than the shortest text of a float.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

QString scientific(double value, int digits)
{
    // %e puts one digit before the point, so the precision is one less than the count of
    // significant digits: 9 digits ask for %.8e.
    return QString::asprintf("%.*e", digits - 1, value);
}

QString fixed(double value, int places)
{
    return QString::asprintf("%.*f", places, value);
}

// ---- times

// The time the general reader gives, and whether the quick one reads it itself.
struct TimeRead
{
    // Milliseconds as the general reader gives them, or UNREADABLE_TIME for a text it cannot read.
    qint64 general;
    // False covers two cases: a text left to the general reader, and a text that neither of them
    // reads.
    bool quick;
};

TimeRead timeRead(const QString &text)
{
    return { readGpxTimeGenerally(text), readGpxTimeQuickly(text).has_value() };
}

} // namespace

// Qt Test runs the private slots one after another, and a slot ending in _data fills the table for
// the slot named without that ending. The time tests hold the quick reader against the general
// one, the number tests hold readGpxNumber against referenceNumber. Two slots make their texts at
// random from a fixed seed, to reach combinations the tables do not list.
class TestGpxValues : public QObject
{
    Q_OBJECT

private slots:
    void timesAsTheGeneralReader_data();
    void timesAsTheGeneralReader();
    void timesOfEveryField();
    void numbersAsFromChars_data();
    void numbersAsFromChars();
    void roundingOfManyNumbers();
};

void TestGpxValues::timesAsTheGeneralReader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("quick"); // read by the quick reader
    QTest::addColumn<bool>("readable");

    const struct
    {
        const char *name;
        const char16_t *text;
        // A row that is true here has to be readable as well, because the test compares the quick
        // reader's value with the general reader's for it.
        bool quick;
        bool readable;
    } rows[] = {
        // What receivers and tools write.
        { "UTC", u"2024-05-01T00:00:05Z", true, true },
        { "tenths", u"2024-05-01T12:34:56.7Z", true, true },
        { "hundredths", u"2024-05-01T12:34:56.78Z", true, true },
        { "milliseconds", u"2024-05-01T12:34:56.789Z", true, true },
        { "microseconds, rounded", u"2024-05-01T12:34:56.789500Z", true, true },
        { "microseconds, rounded down", u"2024-05-01T12:34:56.789499Z", true, true },
        { "a fraction at half a millisecond", u"2024-05-01T12:34:56.0005Z", true, true },
        { "a fraction at one and a half", u"2024-05-01T12:34:56.0015Z", true, true },
        { "18 decimals", u"2024-05-01T12:34:56.123456789012345678Z", true, true },
        { "19 decimals", u"2024-05-01T12:34:56.1234567890123456789Z", false, true },
        { "20 decimals", u"2024-05-01T12:34:56.12345678901234567890Z", false, true },
        { "decimals beyond 64 bits", u"2024-05-01T12:34:56.99999999999999999999Z", false, false },
        { "Japan's offset", u"2024-05-01T09:00:00+09:00", true, true },
        { "an offset west", u"2024-04-30T19:00:00-05:00", true, true },
        { "half-hour offset", u"2024-05-01T05:30:00+05:30", true, true },
        { "offset zero with a minus", u"2024-05-01T00:00:15.000-00:00", true, true },
        { "the largest offset", u"2024-05-01T00:00:00+23:59", true, true },
        { "an offset of 24 hours", u"2024-05-01T00:00:00+24:00", false, false },
        { "an offset's minutes 60", u"2024-05-01T00:00:00+09:60", false, false },
        { "white space around", u" \t2024-05-01T00:00:05Z\r\n", true, true },
        { "ideographic space around", u"\u30002024-05-01T00:00:05Z\u3000", true, true },
        { "a leap second", u"2016-12-31T23:59:60Z", true, true },
        { "a leap second with a fraction and a zone", u"2017-01-01T08:59:60.5+09:00", true, true },
        { "a leap second elsewhere in the day", u"2016-12-31T12:00:60Z", true, true },
        { "leap day", u"2024-02-29T00:00:00Z", true, true },
        { "no leap day in 2023", u"2023-02-29T00:00:00Z", false, false },
        { "no leap day in 1900", u"1900-02-29T00:00:00Z", false, false },
        { "leap day of 2000", u"2000-02-29T00:00:00Z", true, true },
        { "the first year", u"0001-01-01T00:00:00Z", true, true },
        { "the last year", u"9999-12-31T23:59:59.999Z", true, true },
        { "year 0", u"0000-06-01T00:00:00Z", false, false },
        { "before 1970", u"1969-12-31T23:59:59.5Z", true, true },
        { "the last millisecond rounds into the next day", u"2024-05-01T23:59:59.9996Z", false,
            true },
        { "a millisecond that rounds up a second", u"2024-05-01T00:00:00.9996Z", false, true },
        { "leap second rounding up", u"2016-12-31T23:59:60.9999Z", false, true },
        // Odd forms the general reader reads, the quick one leaves to it.
        { "no zone", u"2024-05-01T00:00:10", false, true },
        { "lower-case t and z", u"2024-05-01t00:00:00z", false, true },
        { "a space for the T", u"2024-05-01 00:00:00Z", false, true },
        { "slashes", u"2024/05/01T00:00:00Z", false, true },
        { "a comma for the point", u"2024-05-01T00:00:00,5Z", false, true },
        { "an offset without a colon", u"2024-05-01T09:00:00+0900", false, true },
        { "an offset of hours", u"2024-05-01T09:00:00+09", false, true },
        { "minutes only", u"2024-05-01T09:00Z", false, true },
        { "a fraction of a minute", u"2024-05-01T09:00.5Z", false, true },
        { "hour 24", u"2024-05-01T24:00:00Z", false, true },
        { "a date alone", u"2024-05-01", false, true },
        // Texts no reader takes.
        { "nothing", u"", false, false },
        { "a word", u"yesterday", false, false },
        { "month 13", u"2024-13-01T00:00:00Z", false, false },
        { "day 0", u"2024-05-00T00:00:00Z", false, false },
        { "minute 60", u"2024-05-01T00:60:00Z", false, false },
        { "second 61", u"2024-05-01T00:00:61Z", false, false },
        { "a point without decimals", u"2024-05-01T00:00:00.Z", false, false },
        { "two points", u"2024-05-01T00:00:00.5.5Z", false, false },
        { "text after the zone", u"2024-05-01T00:00:00Zx", false, false },
        { "Arabic-Indic digits", u"\u0662\u0660\u0662\u0664-05-01T00:00:00Z", false, false },
        { "full-width digits", u"２０２４-05-01T00:00:00Z", false, false },
    };
    // The texts are kept as UTF-16 so that the ideographic space and the foreign digits reach the
    // reader unchanged, whatever encoding the compiler uses for narrow strings.
    for (const auto &row : rows)
        QTest::newRow(row.name) << QString::fromUtf16(row.text) << row.quick << row.readable;
}

void TestGpxValues::timesAsTheGeneralReader()
{
    QFETCH(QString, text);
    QFETCH(bool, quick);
    QFETCH(bool, readable);
    const TimeRead read = timeRead(text);
    // This comes first because a failed QCOMPARE leaves the function: the dereference at the end
    // is reached only when the quick reader has given a value where the row expects one.
    QCOMPARE(read.quick, quick);
    QCOMPARE(read.general != UNREADABLE_TIME, readable);
    // readGpxTime is what callers use, and it must give the general reader's answer whichever way
    // it took, UNREADABLE_TIME included.
    QCOMPARE(readGpxTime(text), read.general);
    if (quick)
        QCOMPARE(*readGpxTimeQuickly(text), read.general);
}

// Times of every field's values and beyond, every offset, and fractions of every length: where
// the quick reader reads one, it reads it as the general one does.
void TestGpxValues::timesOfEveryField()
{
    // A fixed seed repeats the same sequence from run to run, so a failure can be reproduced. The
    // distribution's mapping and the order in which arguments call pick are left to the library
    // and the compiler, so another platform may test other texts.
    std::mt19937 random(29);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    int quick = 0, all = 0;
    // A failed check macro returns from this lambda alone, so the loops below carry on after a
    // failure.
    auto check = [&](const QString &text) {
        const std::optional<qint64> q = readGpxTimeQuickly(text);
        const qint64 general = readGpxTimeGenerally(text);
        ++all;
        if (q) {
            ++quick;
            QVERIFY2(*q == general,
                qPrintable(QStringLiteral("%1: %2, not %3").arg(text).arg(*q).arg(general)));
        }
        QCOMPARE(readGpxTime(text), general);
    };
    for (int i = 0; i < 200000; ++i) {
        QString fraction;
        // Of the 26 values from -6 to 19, the seven that are not positive give no fraction, so
        // about a quarter of the texts have whole seconds. The longest, 19 places, is one more
        // than the quick reader takes.
        if (const int places = pick(-6, 19); places > 0) {
            fraction = QStringLiteral(".");
            // Nines provoke rounding up into the next second or day. Zeros with a last digit, such
            // as ".0007" for four places, test leading zeros and tiny remainders.
            const int kind = pick(0, 2); // all nines, all zeros and a last digit, any
            for (int p = 0; p < places; ++p)
                fraction += QChar(u'0'
                    + (kind == 0        ? 9
                            : kind == 1 ? (p + 1 == places ? pick(0, 9) : 0)
                                        : pick(0, 9)));
        }
        QString zone = QStringLiteral("Z");
        // Half of the zones are offsets, and their ranges run past the largest valid one, 23:59,
        // so that refusals are compared too.
        if (pick(0, 1) == 1)
            zone = QString::asprintf(
                "%c%02d:%02d", pick(0, 1) ? '+' : '-', pick(0, 25), pick(0, 61));
        // The ranges include values just outside the calendar and the clock: year 0, month 0 and
        // 13, day 0 and 32, second 61. A day such as 31 April comes up as well, which tests the
        // length of the months.
        check(QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", pick(0, 9999), pick(0, 13),
                  pick(0, 32), pick(0, 24), pick(0, 60), pick(0, 61))
            + fraction + zone);
    }
    // Two signs, 25 hours and 61 minutes make 3050 texts, with hour 24 and minute 60 as the first
    // invalid values. The second 60 is combined with offsets that move it away from the end of the
    // UTC day.
    for (int sign = 0; sign < 2; ++sign) {
        for (int hours = 0; hours <= 24; ++hours) {
            for (int minutes = 0; minutes <= 60; ++minutes)
                check(QString::asprintf(
                    "2016-12-31T23:59:60.25%c%02d:%02d", sign ? '+' : '-', hours, minutes));
        }
    }
    // The quick reader reads most of them: the test is of it.
    QVERIFY2(quick > all / 3, qPrintable(QStringLiteral("%1 of %2").arg(quick).arg(all)));
}

void TestGpxValues::numbersAsFromChars_data()
{
    // There is no column for an expected value, since numberDifference works it out from the text.
    // A new row therefore needs the text alone.
    QTest::addColumn<QString>("text");
    const char *const rows[] = { "35.0123456", "135.0123456789", "-33.8688197", "40.2", "0", "-0",
        "0.0", "-0.000", "+1.5", " 1.5 ", "\t-12.25\n", "1e5", "1E-3", "-2.5e+2", ".5", "5.", "-.5",
        "1.5x", "x1.5", "", " ", "+", "-", ".", "++1", "+-1", "--1", "1..2", "1 2", "nan", "NaN",
        "inf", "-infinity", "0x1p3", "1,5", "35.68120000000000000000000000000001",
        "12345678901234567890.5", "0.000000000000000000000000000000000000000000000000001", "1e-40",
        "1e-45", "1e-46", "-1e-50", "1e-400", "1e39", "-1e39", "3.4028235e38", "3.40282356e38",
        "3.4028236e38", "340282350000000000000000000000000000000", "1.17549435e-38",
        "1.1754942e-38", "16777216", "16777217", "16777217.5", "8388608.5", "9999999", "10000001",
        "0.999999", "0.9999999", "0.99999999", "9.999999", "99.99995", "1000000", "1000000.1",
        "0.001", "0.0009999999", "0.00100000005", "123456.7", "1234567.5", "1234568.5", "0.1",
        "0.2", "0.3", "12.0000001", "139.76712", "35.6812", "1.0000000596046448",
        "1.00000005960464477539062500001", "2.0000002384185791015625",
        "1.000000059604644775390625" };
    for (const char *row : rows)
        QTest::newRow(row) << latin(row);
    QTest::newRow("ideographic space around") << QStringLiteral("\u300035.5\u3000");
    QTest::newRow("no-break space around") << QStringLiteral("\u00A035.5\u00A0");
    QTest::newRow("full-width digits") << QStringLiteral("３５.５");
    // The degree sign does exist in Latin-1, so it stays in the bytes and stops std::from_chars
    // after 35.5; the text is refused for what follows the number.
    QTest::newRow("Latin-1 beyond ASCII") << QStringLiteral("35.5\u00B0");
    // A hundred ones are about 1.1e99, which fits a double but not a single, so the expected
    // result is OutOfRange.
    QTest::newRow("a long text") << QString(100, u'1');
}

void TestGpxValues::numbersAsFromChars()
{
    QFETCH(QString, text);
    const QString difference = numberDifference(text);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Numbers of every magnitude and length of digits, and the texts the writers themselves make
// of single-precision values (where a text is just what the record writes back, or just not):
// each reads as std::from_chars reads it, and is said to lose digits just where the writers'
// texts read back as another value.
void TestGpxValues::roundingOfManyNumbers()
{
    std::mt19937 random(29);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    QStringList failures;
    // Differences are gathered and reported together at the end. Ten are enough to show a pattern
    // without flooding the output.
    auto check = [&](const QString &text) {
        const QString difference = numberDifference(text);
        if (!difference.isEmpty() && failures.size() < 10)
            failures.append(difference);
    };
    for (int i = 0; i < 100000; ++i) {
        // Random digits at a random place.
        const int digits = pick(1, 17);
        QString mantissa;
        // The first digit is 1 to 9, so the mantissa really has the chosen count of significant
        // digits before any zeros are added.
        for (int d = 0; d < digits; ++d)
            mantissa += QChar(u'0' + pick(d == 0 ? 1 : 0, 9));
        // The value is 0.mantissa times ten to the power of point. With the digits 123, a point of
        // -2 gives "0.00123", 1 gives "1.23" and 5 gives "12300". The range up to 40 goes past the
        // largest single, and down to -40 it reaches the subnormals.
        const int point = pick(-40, 40);
        QString text;
        if (point <= 0)
            text = QStringLiteral("0.") + QString(-point, u'0') + mantissa;
        else if (point >= digits)
            text = mantissa + QString(point - digits, u'0');
        else
            text = mantissa.left(point) + QLatin1Char('.') + mantissa.mid(point);
        check(pick(0, 1) ? text : QLatin1Char('-') + text);
        // Written as the program's and other tools' writers write a single value.
        float single;
        std::uint32_t bits = std::uint32_t(random());
        std::memcpy(&single, &bits, sizeof single);
        // An infinity or a NaN has no digits to write. The random decimal text of this round has
        // already been checked.
        if (!std::isfinite(single))
            continue;
        // Dividing by the power of two from ilogb leaves a magnitude from 1 up to 2, which is then
        // scaled by 2^-12 to 2^16. The results lie between about 0.00024 and 131072, where
        // coordinates and heights lie.
        if (pick(0, 1) == 1) {
            // GPS-like magnitudes.
            single = float(std::ldexp(
                std::fabs(double(single)) / std::ldexp(1.0, std::ilogb(single)), pick(-12, 16)));
        }
        check(shortest(single));
        check(gpxSingleText(single));
        check(printedSingle(single).trimmed());
        // Six to ten digits go from fewer than the seven a track file prints to more than the nine
        // that identify a single.
        check(scientific(double(single), pick(6, 10)));
        check(fixed(double(single), pick(0, 12)));
        // Halfway between two singles.
        const float next = std::nextafter(single, std::numeric_limits<float>::infinity());
        // The sum of two neighbours is exact in double precision, and 17 digits name that double,
        // so the text lies on or right beside the point where rounding to single changes sides.
        // The largest single has infinity as its neighbour and is left out.
        if (std::isfinite(next))
            check(scientific((double(single) + double(next)) / 2, 17));
    }
    // The ends of each power of ten and around powers of two.
    for (int e = -38; e <= 38; ++e) {
        // These digits sit at the edge of what seven or eight digits can hold: 1000001 just fits
        // seven, while 99999999 has to round up to another power of ten.
        for (const char *digits : { "1", "1000001", "1000002", "9999999", "9999998", "999999",
                 "9999997", "99999999", "100000005", "1000000049" }) {
            check(QStringLiteral("%1e%2").arg(latin(digits)).arg(e));
            const double value = QStringLiteral("%1e%2").arg(latin(digits)).arg(e).toDouble();
            // More places for smaller values keep their digits visible: e of -38 asks for 50
            // places, and from 12 upwards none are written.
            check(fixed(value, std::clamp(12 - e, 0, 60)));
        }
    }
    // These are the exponents of the normal singles. Except at the lowest one, singles lie twice
    // as close below a power of two as above it, so the choice of the shortest text is lopsided
    // there. The neighbour below 2^-126 is a subnormal.
    for (int e = -126; e <= 127; ++e) {
        const float power = std::ldexp(1.0f, e);
        for (const float v : { power, std::nextafter(power, 0.0f), std::nextafter(power, 1e38f) }) {
            check(shortest(v));
            check(printedSingle(v).trimmed());
            check(scientific(double(v), 9));
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

// The guiless main creates a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestGpxValues)
#include "tst_gpxvalues.moc"
