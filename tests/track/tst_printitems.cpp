/*
 * Checks how single-precision values become printed text, and how printed items are laid out in
 * zones. The first table feeds floats to printedSingle and compares the exact text, sign column
 * and trailing space included. The second feeds ready-made strings to a fresh PrintedLines, one
 * separator letter per item, and compares the whole text. The two meet in the zone width: a number
 * wider than one zone would push the item after it a zone too far.
 */
#include "printitems.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestPrintItems : public QObject
{
    Q_OBJECT
private slots:
    void single_data();
    void single();
    void lines_data();
    void lines();
};

void TestPrintItems::single_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("printed");

    QTest::newRow("zero") << 0.0f << " 0 ";
    QTest::newRow("negative zero") << -0.0f << " 0 ";
    QTest::newRow("one") << 1.0f << " 1 ";
    QTest::newRow("half") << 0.5f << " .5 ";
    QTest::newRow("minus half") << -0.5f << "-.5 ";
    QTest::newRow("tenth") << 0.1f << " .1 ";
    QTest::newRow("longitude") << 139.7671f << " 139.7671 ";
    QTest::newRow("latitude") << 35.6812f << " 35.6812 ";
    QTest::newRow("minus three") << -3.0f << "-3 ";
    QTest::newRow("integral hundred") << 100.0f << " 100 ";
    QTest::newRow("rounded to 7 digits") << 0.12345678f << " .1234568 ";
    QTest::newRow("binary noise dropped") << 123.456f << " 123.456 ";
    QTest::newRow("rounding carries") << 9.9999996f << " 10 ";
    QTest::newRow("largest fixed") << 9999999.0f << " 9999999 ";
    QTest::newRow("seven digits") << -1234567.0f << "-1234567 ";
    // Fixed form ends where seven digits no longer hold the integral part: 9999999 is still
    // written out, while 10000000 needs eight digits and takes an exponent.
    QTest::newRow("ten million") << 1.0e7f << " 1E+07 ";
    QTest::newRow("large, rounded") << 12345678.0f << " 1.234568E+07 ";
    QTest::newRow("large negative") << -2.5e10f << "-2.5E+10 ";
    QTest::newRow("largest float") << std::numeric_limits<float>::max() << " 3.402823E+38 ";
    QTest::newRow("most negative float") << -std::numeric_limits<float>::max() << "-3.402823E+38 ";
    QTest::newRow("smallest fixed") << 0.01f << " .01 ";
    QTest::newRow("small fixed") << -0.0123f << "-.0123 ";
    QTest::newRow("below a hundredth") << 0.0099999f << " 9.9999E-03 ";
    QTest::newRow("thousandth") << 0.001f << " 1E-03 ";
    QTest::newRow("small negative, full zone") << -1.234567e-38f << "-1.234567E-38 ";
    QTest::newRow("smallest normal") << std::numeric_limits<float>::min() << " 1.175494E-38 ";
    QTest::newRow("smallest subnormal")
        << std::numeric_limits<float>::denorm_min() << " 1.401298E-45 ";
    // Values that are not finite give an empty string, without even a sign or space.
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << "";
    QTest::newRow("infinity") << -std::numeric_limits<float>::infinity() << "";
}

void TestPrintItems::single()
{
    QFETCH(float, value);
    QFETCH(QString, printed);
    QCOMPARE(printedSingle(value), printed);
    QVERIFY(printedSingle(value).size() <= PRINT_ZONE_WIDTH);
}

void TestPrintItems::lines_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("separators"); // j: join, z: next zone, e: end of line
    QTest::addColumn<QString>("text");

    QTest::newRow("zones") << QStringList { " 1 ", "-2 ", " 3 " } << "zze"
                           << QString(" 1            -2             3 \r\n");
    QTest::newRow("join") << QStringList { "A", " 1 ", "B" } << "jje" << QString("A 1 B\r\n");
    // The first item has 14 characters, exactly one zone, so no padding is added and the next
    // item's sign column follows at once.
    QTest::newRow("full zone is followed directly")
        << QStringList { "-1.234567E-38 ", " 2 " } << "ze" << QString("-1.234567E-38  2 \r\n");
    QTest::newRow("empty item takes a zone")
        << QStringList { "", "x" } << "ze" << QString(14, ' ') + "x\r\n";
    // 20 characters run into the second zone, so 8 spaces fill it up to 28 and the next item
    // starts there.
    QTest::newRow("long text goes to the following zone") << QStringList { QString(20, 'a'),
        "b" } << "ze" << QString(20, 'a') + QString(8, ' ') + "b\r\n";
    // The open line is padded first, one character and 13 spaces making a zone; then text()
    // supplies the line end.
    QTest::newRow("two lines, last left open")
        << QStringList { "a", "b" } << "ez" << QString("a\r\nb") + QString(13, ' ') + "\r\n";
}

void TestPrintItems::lines()
{
    QFETCH(QStringList, items);
    QFETCH(QString, separators);
    QFETCH(QString, text);
    PrintedLines lines;
    for (int i = 0; i < items.size(); ++i) {
        const QChar s = separators.at(i);
        // A letter other than j or z counts as an end of line.
        lines.add(items.at(i),
            s == 'j'       ? PrintSeparator::Join
                : s == 'z' ? PrintSeparator::NextZone
                           : PrintSeparator::EndOfLine);
    }
    QCOMPARE(lines.text(QStringLiteral("\r\n")), text);
}

QTEST_APPLESS_MAIN(TestPrintItems)
#include "tst_printitems.moc"
