/*
 * Pins down which installed font family uiFontFamily picks, by comparing its result with the
 * expected name for each row's list of installed families.
 */
#include "designfonts.h"

#include <QTest>

// Which face stands for the design's where fonts are missing.
class TestDesignFonts : public QObject
{
    Q_OBJECT
private slots:
    void family_data();
    void family();
};

void TestDesignFonts::family_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("design face") << QStringList { "DejaVu Sans", "Noto Sans CJK JP", "IPAPGothic" }
                                 << QStringLiteral("IPAPGothic");
    // Matching ignores case, but the result carries the design's spelling, not the installed one.
    QTest::newRow("names differ in case")
        << QStringList { "ipapgothic" } << QStringLiteral("IPAPGothic");
    // A list without the design face falls to the CJK face, even when IPAGothic comes first.
    QTest::newRow("fixed-pitch sibling is no stand-in")
        << QStringList { "IPAGothic", "Noto Sans CJK JP" } << QStringLiteral("Noto Sans CJK JP");
    // No match gives an empty name.
    QTest::newRow("no Japanese face") << QStringList { "DejaVu Sans" } << QString();
    QTest::newRow("nothing installed") << QStringList {} << QString();
}

void TestDesignFonts::family()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, chosen);
    QCOMPARE(uiFontFamily(installed), chosen);
}

QTEST_MAIN(TestDesignFonts)
#include "tst_designfonts.moc"
