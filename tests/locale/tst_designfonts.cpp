/*
 * Checks the choice of font in two ways. family() gives uiFontFamily() made-up lists of installed
 * families, so its rows do not depend on the fonts of the machine. installsTheDesignFace() calls
 * installDesignFonts() and looks at the font the application then really gets. A skip in
 * initTestCase() skips both.
 */
#include "designfonts.h"
#include "testlocale.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

// Which face stands for the design's where fonts are missing, and that the design's face is the
// one taken under the locale the test runs in.
class TestDesignFonts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void family_data();
    void family();
    void installsTheDesignFace();
};

void TestDesignFonts::initTestCase()
{
    if (const QString problem = missingLocale(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
}

void TestDesignFonts::family_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("chosen");
    // The design face wins although it stands last here, so the order of the list does not decide.
    QTest::newRow("design face") << QStringList { "DejaVu Sans", "Noto Sans CJK JP", "IPAPGothic" }
                                 << QStringLiteral("IPAPGothic");
    // The answer is spelt as in the installed list, here in lower case.
    QTest::newRow("names differ in case")
        << QStringList { "ipapgothic" } << QStringLiteral("ipapgothic");
    // A Japanese locale lists the IPA faces by their Japanese names only.
    QTest::newRow("design face by its Japanese name") << QStringList { "IPA Pゴシック", "IPA P明朝",
        "IPAゴシック", "IPA明朝", "Noto Sans CJK JP" } << QStringLiteral("IPA Pゴシック");
    QTest::newRow("fixed-pitch sibling by its Japanese name is no stand-in")
        << QStringList { "IPAゴシック", "Noto Sans CJK JP" } << QStringLiteral("Noto Sans CJK JP");
    QTest::newRow("stand-in by its Japanese name")
        << QStringList { "Noto Sans CJK JP", "IPAexゴシック" } << QStringLiteral("IPAexゴシック");
    QTest::newRow("fixed-pitch sibling is no stand-in")
        << QStringList { "IPAGothic", "Noto Sans CJK JP" } << QStringLiteral("Noto Sans CJK JP");
    QTest::newRow("no Japanese face") << QStringList { "DejaVu Sans" } << QString();
    QTest::newRow("nothing installed") << QStringList {} << QString();
}

void TestDesignFonts::family()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, chosen);
    QCOMPARE(uiFontFamily(installed), chosen);
}

void TestDesignFonts::installsTheDesignFace()
{
    const QStringList names = designFaceNames();
    if (names.isEmpty())
        QSKIP("fc-list (fontconfig) does not know IPAPGothic (fonts-ipafont-gothic)");
    installDesignFonts();
    const QFont font = QGuiApplication::font();
    // QFontInfo tells the family really matched, where QFont::family() would only repeat the one
    // asked for and hide a missing face.
    QVERIFY2(names.contains(QFontInfo(font).family()),
        qPrintable(QFontInfo(font).family() + QStringLiteral(" is none of ") + names.join(", ")));
    QCOMPARE(font.pointSizeF(), UI_FONT_POINTS);
    QVERIFY2(names.contains(QFontInfo(titleFont()).family()),
        qPrintable(QFontInfo(titleFont()).family()));
}

QTEST_MAIN(TestDesignFonts)
#include "tst_designfonts.moc"
