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
    void wholeCharacters_data();
    void wholeCharacters();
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

void TestTextFit::wholeCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("available");
    QTest::addColumn<QString>("seen");

    // Widths of a code point each: 1 for ASCII, 2 for the others (a full-width character, each
    // half of a pair beyond the basic plane, a combining mark).
    QTest::newRow("all fits") << QStringLiteral("walk.trk") << 8.0 << QStringLiteral("walk.trk");
    QTest::newRow("cut after a letter")
        << QStringLiteral("walk.trk") << 5.5 << QStringLiteral("walk.");
    QTest::newRow("full width, between two")
        << QStringLiteral("鴨川サイクリング") << 7.0 << QStringLiteral("鴨川サ");
    QTest::newRow("full width, exactly")
        << QStringLiteral("鴨川サイクリング") << 8.0 << QStringLiteral("鴨川サイ");
    QTest::newRow("never half a pair") << QStringLiteral("𠮷野家") << 3.0 << QString();
    QTest::newRow("a pair whole") << QStringLiteral("𠮷野家") << 6.0 << QStringLiteral("𠮷野");
    QTest::newRow("a base with its mark")
        << QStringLiteral("ka\u3099ki") << 3.0 << QStringLiteral("k");
    QTest::newRow("nothing fits") << QStringLiteral("鴨川") << 1.5 << QString();
    QTest::newRow("empty") << QString() << 5.0 << QString();
}

void TestTextFit::wholeCharacters()
{
    QFETCH(QString, text);
    QFETCH(double, available);
    const auto widthOf = [&text](qsizetype length) {
        double width = 0;
        for (qsizetype i = 0; i < length; ++i)
            width += text[i].unicode() < 0x80 ? 1 : 2;
        return width;
    };
    const qsizetype length = wholeCharactersWithin(text, available, widthOf);
    QTEST(text.left(length), "seen");
}

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
