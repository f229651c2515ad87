// Which first bytes of a line begin a transfer: the logger's, cut anywhere, and what other
// devices send.

#include "decimalrecord.h"
#include "transferstart.h"

#include <QTest>

Q_DECLARE_METATYPE(TransferStart)

namespace {

// Builds the 7 header bytes. The count goes first as two bytes, high byte first: 3001 becomes the
// hex text 0bb9 and so the bytes 0b b9. The padding to four digits keeps small counts at two
// bytes. The mode is the fourth byte.
QByteArray header(int count, int mode)
{
    return QByteArray::fromHex(QByteArray::number(count, 16).rightJustified(4, '0')) + char(2)
        + char(mode) + char(0) + QByteArray(2, '\0');
}

// Gives the 10 bytes of one value: a sign code, eight digits with one digit to a byte, and an
// exponent.
QByteArray record(double value)
{
    return encodeDecimalRecord(value).toBytes();
}

} // namespace

class TestTransferStart : public QObject
{
    Q_OBJECT
private slots:
    void judged_data();
    void judged();
    void aWholeStartCutAnywhere();
};

void TestTransferStart::judged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TransferStart>("start");
    const auto plausible = TransferStart::Plausible;
    const auto implausible = TransferStart::Implausible;
    const auto tooShort = TransferStart::TooShort;
    const QByteArray first = record(139.12345);

    QTest::newRow("nothing yet") << QByteArray() << tooShort;
    QTest::newRow("the count alone") << header(5, 0).left(2) << tooShort;
    QTest::newRow("a header, no record yet") << header(5, 0) << tooShort;
    QTest::newRow("nine bytes of the record") << header(5, 0) + first.left(9) << tooShort;
    QTest::newRow("degrees, the first point") << header(5, 0) + first << plausible;
    QTest::newRow("what follows the record is not looked at")
        << header(5, 0) + first + QByteArray("$GPGGA,junk") << plausible;
    QTest::newRow("metres, the origin fix") << header(60, 1) + first << plausible;
    // A count of 0 is accepted in mode 1 but refused in mode 0 further down, so the count cannot
    // be judged without the mode.
    QTest::newRow("metres with no point: the fixes still come")
        << header(0, 1) + first << plausible;
    QTest::newRow("as many points as can be stored") << header(3000, 0) + first << plausible;
    QTest::newRow("metres, 3000 points and the fixes") << header(3002, 1) + first << plausible;
    // Sign code 3 is the highest one accepted; 4 is refused below.
    QTest::newRow("negative, dividing")
        << header(5, 0) + QByteArray::fromHex("03050000000000000002") << plausible;
    QTest::newRow("any exponent") << header(5, 0) + QByteArray::fromHex("000100000000000000ff")
                                  << plausible;

    // Four bytes end exactly with the mode. 3001 is too many in mode 0 but within the 3002 allowed
    // in mode 1, so the count alone could not settle it.
    QTest::newRow("too many points, told by the mode byte")
        << header(3001, 0).left(4) << implausible;
    QTest::newRow("metres, 3001 points and the fixes") << header(3003, 1) + first << implausible;
    QTest::newRow("a header alone: no point and no fix") << header(0, 0) + first << implausible;
    QTest::newRow("sign code 4, told at once")
        << header(5, 0) + QByteArray::fromHex("04") << implausible;
    QTest::newRow("sign code 255")
        << header(5, 0) + QByteArray::fromHex("ff010000000000000000") << implausible;
    // fromHex skips the blank, which only sets apart the last digit, 0a, and the exponent.
    QTest::newRow("a digit above 9, the last one")
        << header(5, 0) + QByteArray::fromHex("0001000000000000 0a00") << implausible;
    QTest::newRow("a digit above 9, told before the record is whole")
        << header(5, 0) + QByteArray::fromHex("000a") << implausible;
    // The length is given because the first byte is zero and would end a plain C string. The
    // literal is split after it because a hex escape would swallow the digits that follow. The
    // character 1 is byte 49, well above 9.
    QTest::newRow("digits written as characters") << header(5, 0)
            + QByteArray("\x00"
                         "13912345\x03",
                10) << implausible;

    // An NMEA GPS: a sentence's start announces thousands of points; the rest of a line end and
    // the next sentence announce 2596 points in mode 0x50, a header that the receiver takes, and
    // then text.
    QTest::newRow("NMEA, a sentence")
        << QByteArray("$GPGGA,123519,4807.038,N,01131.000,E,1") << implausible;
    // The line feed and the dollar sign make the count 0a24, which is 2596. The header is used up
    // by GPRMC, so the comma, byte 44, stands where a sign code belongs and gives the text away.
    QTest::newRow("NMEA, from a line end")
        << QByteArray("\n$GPRMC,123519,A,4807.038,N,01131.000") << implausible;
    QTest::newRow("NMEA, the checksum and a line end")
        << QByteArray("*47\r\n$GPGGA,123519,4807.038,N,01131.000,E") << implausible;
}

void TestTransferStart::judged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TransferStart, start);
    QCOMPARE(judgeTransferStart(bytes), start);
}

// The bytes of a logger's start, however far they have come, are never refused.
void TestTransferStart::aWholeStartCutAnywhere()
{
    // Mode 7 is there to show that modes other than 0 and 1 are not refused.
    for (int mode : { 0, 1, 7 }) {
        const QByteArray bytes = header(20, mode) + record(-0.005);
        // The start is 7 header bytes and 10 record bytes long. Sizes 0 to 16 must ask for more,
        // and only all 17 give a verdict.
        for (qsizetype size = 0; size < bytes.size(); ++size)
            QCOMPARE(judgeTransferStart(bytes.first(size)), TransferStart::TooShort);
        QCOMPARE(judgeTransferStart(bytes), TransferStart::Plausible);
    }
}

QTEST_APPLESS_MAIN(TestTransferStart)
#include "tst_transferstart.moc"
