/*
 * Checks the ten-byte decimal record in both directions, decoding bytes and encoding doubles. Qt
 * Test runs each test slot once per row of the _data slot of the same name. A record is one sign
 * code, eight digit bytes and an exponent byte: the digits form a fraction below the point, which
 * is multiplied or divided by ten to the exponent. One DecimalSigns goes through successive
 * decodes, because a code above 3 reuses the sign and direction left by an earlier record.
 */
#include "decimalrecord.h"

#include <QTest>

#include <cmath>

class TestDecimalRecord : public QObject
{
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void encodeRoundTrip_data();
    void encodeRoundTrip();
};

void TestDecimalRecord::decode_data()
{
    QTest::addColumn<QByteArray>("before"); // records decoded earlier in the same transfer
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<double>("expected");
    QTest::addColumn<float>("stored");
    QTest::addColumn<bool>("negativeZero");

    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
    // Digits 1 3 9 1 2 3 4 5 make 0.13912345, and exponent 3 moves the point to 139.12345.
    QTest::newRow("code 0 multiplies")
        << QByteArray() << hex("00010309010203040503") << 139.12345 << 139.12345f << false;
    QTest::newRow("code 3 negative, divides")
        << QByteArray() << hex("03050000000000000002") << -0.005 << -0.005f << false;
    QTest::newRow("code 2 negative, multiplies")
        << QByteArray() << hex("02030504020100000002") << -35.421 << -35.421f << false;
    QTest::newRow("code 1 positive, divides")
        << QByteArray() << hex("01010000000000000003") << 0.0001 << 0.0001f << false;
    QTest::newRow("code 7 repeats code 2")
        << hex("02030504020100000002") << hex("07010205000000000000") << -0.125 << -0.125f << false;
    QTest::newRow("code 255 repeats code 3")
        << hex("03050000000000000002") << hex("ff010205000000000002") << -0.00125 << -0.00125f
        << false;
    // With no earlier record the signs are positive and multiplying, so 0.1 goes up to 10; going
    // by the low bit would take 5 for code 1 and give 0.001.
    QTest::newRow("code 5 is not code 1")
        << QByteArray() << hex("05010000000000000002") << 10.0 << 10.0f << false;
    QTest::newRow("code 9 first in transfer")
        << QByteArray() << hex("09010205000000000000") << 0.125 << 0.125f << false;
    QTest::newRow("code 4 after a fix's code 0")
        << hex("02010000000000000000") + hex("00010000000000000001") << hex("04050000000000000001")
        << 5.0 << 5.0f << false;
    QTest::newRow("ten zero bytes")
        << QByteArray() << hex("00000000000000000000") << 0.0 << 0.0f << false;
    QTest::newRow("code 2 zero digits")
        << QByteArray() << hex("02000000000000000005") << -0.0 << -0.0f << true;
    QTest::newRow("code 3 zero digits")
        << QByteArray() << hex("03000000000000000005") << -0.0 << -0.0f << true;
    // A digit byte counts with its full value: 10 in the tenths place gives 10 times 0.1.
    QTest::newRow("digit byte 10 carries")
        << QByteArray() << hex("000a0000000000000000") << 1.0 << 1.0f << false;
    QTest::newRow("digit byte 255 in last place")
        << QByteArray() << hex("0000000000000000ff00") << 255e-8 << 255e-8f << false;
    QTest::newRow("eight nines round to 1 in single")
        << QByteArray() << hex("00090909090909090900") << 0.99999999 << 1.0f << false;
    QTest::newRow("exponent 0 dividing")
        << QByteArray() << hex("01050000000000000000") << 0.5 << 0.5f << false;
    // Eight bytes of 255 sum to 255 times 11111111, or 2833333305 units of 1e-8; scaled by 10^255
    // that still fits a double but overflows a float.
    QTest::newRow("largest magnitude")
        << QByteArray() << hex("00ffffffffffffffffff") << 2833333305.0 / 1e8 * std::pow(10.0, 255)
        << std::numeric_limits<float>::infinity() << false;
    QTest::newRow("smallest magnitude")
        << QByteArray() << hex("010000000000000001ff") << 1e-263 << 0.0f << false;
    // Exponent byte 0x27 is 39, and 0.1 times 10^39 is 1e38. The factor 10^39 alone is past the
    // range of a float, so the scaling has to happen in double.
    QTest::newRow("top of single precision")
        << QByteArray() << hex("00010000000000000027") << 1e38 << 1e38f << false;
}

void TestDecimalRecord::decode()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, record);
    QFETCH(double, expected);
    QFETCH(float, stored);
    QFETCH(bool, negativeZero);

    DecimalSigns signs;
    for (qsizetype at = 0; at < before.size(); at += DecimalRecord::SIZE)
        decodeDecimalRecord(before.mid(at, DecimalRecord::SIZE), signs);
    const double value = decodeDecimalRecord(record, signs);

    QVERIFY(std::isfinite(value));
    // The bound is relative, so an expected zero has to be met exactly. It cannot tell -0.0 from
    // 0.0, hence the sign bit checks below.
    QVERIFY2(std::fabs(value - expected) <= 1e-15 * std::fabs(expected),
        qPrintable(QString::number(value, 'g', 17)));
    QCOMPARE(std::signbit(value), std::signbit(expected));
    QCOMPARE(std::signbit(value) && value == 0.0, negativeZero);
    QCOMPARE(float(value), stored);
    QCOMPARE(DecimalRecord::fromBytes(record).toBytes(), record);
}

void TestDecimalRecord::encodeRoundTrip_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("carriedSigns"); // a record before, whose signs must not leak
    const QByteArray negativeDividing = QByteArray::fromHex("03010000000000000001");
    QTest::newRow("longitude") << 139.7671 << negativeDividing;
    QTest::newRow("negative latitude") << -35.6812 << QByteArray();
    QTest::newRow("small negative metres") << -0.0042 << QByteArray();
    QTest::newRow("exactly a tenth") << 0.1 << negativeDividing;
    // The fraction 0.9999999996 rounds at eight digits to 1, which has to become 0.1 with exponent
    // 10, not a digit of 10.
    QTest::newRow("rounds up to next power") << 999999999.6 << QByteArray();
    QTest::newRow("zero") << 0.0 << negativeDividing;
    QTest::newRow("beyond single precision") << 1e50 << QByteArray();
}

void TestDecimalRecord::encodeRoundTrip()
{
    QFETCH(double, value);
    QFETCH(QByteArray, carriedSigns);
    const DecimalRecord record = encodeDecimalRecord(value);
    QVERIFY(record.signCode <= 3);
    for (std::uint8_t digit : record.digits)
        QVERIFY(digit <= 9);
    DecimalSigns signs;
    if (!carriedSigns.isEmpty())
        decodeDecimalRecord(carriedSigns, signs);
    const double decoded = decodeDecimalRecord(record, signs);
    // Half a unit in the eighth digit is 5e-9 and the fraction is at least 0.1, so the relative
    // error stays within 5e-8; zero has to come back exactly.
    QVERIFY2(std::fabs(decoded - value) <= 5e-8 * std::fabs(value),
        qPrintable(QString::number(decoded, 'g', 17)));
}

QTEST_APPLESS_MAIN(TestDecimalRecord)
#include "tst_decimalrecord.moc"
