#include "textfit.h"

#include <QTest>

// A stand-in for a font: every character (code point) is a tenth of a millimetre per point
// wide, so 1 mm at 10 pt and 0.6 mm at 6 pt.
double fakeWidth(const QString &text, double points)
{
    return double(text.toUcs4().size()) * points / 10;
}

class TestTextFit : public QObject
{
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
};

void TestTextFit::fit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("available");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<double>("points");

    const QString ten = QStringLiteral("0123456789");
    QTest::newRow("fits") << ten << 10.0 << ten << 10.0;
    QTest::newRow("empty") << QString() << 0.0 << QString() << 10.0;
    QTest::newRow("empty without room") << QString() << -1.0 << QString() << 10.0;
    QTest::newRow("smaller") << ten << 8.0 << ten << 8.0;
    QTest::newRow("largest size that fits") << ten << 7.45 << ten << 7.4;
    QTest::newRow("down to the smallest") << ten << 6.0 << ten << 6.0;
    // Past 6 pt: as many characters as fit with the ellipsis, 0.6 mm each.
    QTest::newRow("shortened") << ten + ten << 6.0 << QStringLiteral("012345678…") << 6.0;
    QTest::newRow("just short of the smallest")
        << ten << 5.99 << QStringLiteral("01234567…") << 6.0;
    QTest::newRow("room for the ellipsis alone") << ten << 0.7 << QStringLiteral("…") << 6.0;
    QTest::newRow("no room at all") << ten << -3.0 << QStringLiteral("…") << 6.0;
    // A character outside the basic plane is two code units: never cut between them.
    QTest::newRow("whole characters")
        << QStringLiteral("𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷") << 3.0 << QStringLiteral("𠮷𠮷𠮷𠮷…") << 6.0;
}

void TestTextFit::fit()
{
    QFETCH(QString, text);
    QFETCH(double, available);
    QFETCH(QString, printed);
    QFETCH(double, points);
    const FittedText fitted = fitText(text, available, 10, 6, fakeWidth);
    QCOMPARE(fitted.text, printed);
    QCOMPARE(fitted.points, points);
    if (available > 0.6)
        QVERIFY(fakeWidth(fitted.text, fitted.points) <= available);
}

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
